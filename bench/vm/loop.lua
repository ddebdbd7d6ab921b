-- 30 million iterations of a counting loop.
-- Prints the result, then the CPU time of the work in microseconds
-- (os.clock: this single-threaded process; start-up not counted).
local started = os.clock()
local i = 0
while i < 30000000 do i = i + 1 end
print(i)
print(math.floor((os.clock() - started) * 1e6 + 0.5))
