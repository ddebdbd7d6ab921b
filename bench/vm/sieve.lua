-- A sieve of Eratosthenes over 1,000,000 entries, as sieve.json: the table
-- is filled in ascending order one store at a time, the multiples of each
-- prime are cleared, and the entries left are counted: the 78,498 primes
-- below 1,000,000. Index 0 lands in the table's hash part and the rest in
-- its array part; the runner's array keeps them in rows of 32,000.
-- Prints the result, then the CPU time of the work in microseconds
-- (os.clock: this single-threaded process; start-up not counted).
local started = os.clock()
local n = 1000000
local a = {}
local i = 0
while i < n do a[i] = 1; i = i + 1 end
a[0] = 0
a[1] = 0
i = 2
while i * i < n do
  if a[i] ~= 0 then
    local j = i * i
    while j < n do a[j] = 0; j = j + i end
  end
  i = i + 1
end
local c = 0
i = 0
while i < n do c = c + a[i]; i = i + 1 end
print(c)
print(math.floor((os.clock() - started) * 1e6 + 0.5))
