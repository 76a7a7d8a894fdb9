-- N rounds of the sieve of Eratosthenes up to 30000: the count of primes of the last round.
local N = tonumber(arg[1])
local L = 30000
local comp = {}
local count = 0
for r = 1, N do
  for i = 2, L do comp[i] = false end
  count = 0
  for i = 2, L do
    if not comp[i] then
      count = count + 1
      if i <= L // i then
        for j = i * i, L, i do comp[j] = true end
      end
    end
  end
end
print(count)
