-- 100,000 string concatenations onto one growing string.
-- Prints the result, then the CPU time of the work in microseconds
-- (os.clock: this single-threaded process; start-up not counted).
local started = os.clock()
local s = ""
for i = 1, 100000 do s = s .. "x" end
print(#s)
print(math.floor((os.clock() - started) * 1e6 + 0.5))
