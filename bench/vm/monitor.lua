-- N values from a producer coroutine to a consumer, folded in order: s := (s * 31 + v) mod 1000000.
local N = tonumber(arg[1])
local producer = coroutine.wrap(function()
  for i = 1, N do coroutine.yield(i) end
end)
local s = 0
for k = 1, N do s = (s * 31 + producer()) % 1000000 end
print(s)
