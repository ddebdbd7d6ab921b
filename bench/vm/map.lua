-- 1,000,000 map insertions through a function, as ds_map_add does.
local function ds_map_add(map, key, value)
  if map[key] == nil then map[key] = value return 1 end
  return 0
end
local m = {}
for i = 1, 1000000 do ds_map_add(m, i, i) end
print(#m)
