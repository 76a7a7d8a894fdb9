-- N values from a producer coroutine to a consumer: their sum mod 1000000.
local N = tonumber(arg[1])
local producer = coroutine.wrap(function()
  for i = 1, N do coroutine.yield(i) end
end)
local s = 0
for k = 1, N do s = (s + producer()) % 1000000 end
print(s)
