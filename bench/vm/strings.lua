-- N characters appended to a string, emptied whenever it holds 255.
local N = tonumber(arg[1])
local s, count = "", 0
for i = 0, N - 1 do
  s = s .. string.char(97 + i % 26)
  if #s == 255 then s = ""; count = count + 1 end
end
print(count .. " " .. #s)
