-- 30 million iterations of a counting loop.
local i = 0
while i < 30000000 do i = i + 1 end
print(i)
