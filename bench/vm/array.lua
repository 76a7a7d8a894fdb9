-- N passes over an array of 1000 numbers, summing (mod 1000000) and incrementing.
local N = tonumber(arg[1])
local a = {}
for i = 1, 1000 do a[i] = i end
local s = 0
for r = 1, N do
  for i = 1, 1000 do
    s = (s + a[i]) % 1000000
    a[i] = a[i] + 1
  end
end
print(s)
