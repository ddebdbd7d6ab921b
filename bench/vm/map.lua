-- 1,000,000 map insertions through a function, as ds_map_add does. The keys
-- are -1 .. -1000000, as in map.json, so that they go through the table's
-- hash part as a map's keys go through its hash: keys 1 .. n would only
-- fill Lua's array part, with no hashing at all.
-- Prints the result, then the CPU time of the work in microseconds
-- (os.clock: this single-threaded process; start-up not counted).
local started = os.clock()
local function ds_map_add(map, key, value)
  if map[key] == nil then map[key] = value return 1 end
  return 0
end
local m = {}
local added = 0
for i = 1, 1000000 do added = added + ds_map_add(m, -i, -i) end
print(added)
print(math.floor((os.clock() - started) * 1e6 + 0.5))
