-- fib(30) by plain recursion.
-- Prints the result, then the CPU time of the work in microseconds
-- (os.clock: this single-threaded process; start-up not counted).
local started = os.clock()
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
print(fib(30))
print(math.floor((os.clock() - started) * 1e6 + 0.5))
