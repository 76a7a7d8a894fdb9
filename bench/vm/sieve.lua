-- The primes up to N by the sieve of Eratosthenes: their count.
local N = tonumber(arg[1])
local comp = {}
for i = 2, N do comp[i] = false end
local count = 0
for i = 2, N do
  if not comp[i] then
    count = count + 1
    if i <= N // i then
      for j = i * i, N, i do comp[j] = true end
    end
  end
end
print(count)
