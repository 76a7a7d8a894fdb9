// ConvertInteger: the value of an integer literal's text in base 10, 8 or 16, accumulated in four
// base-256 digits. Digits are not checked against the base ("9" in base 8 counts 9); "A"-"F"
// count 10-15. The value kind says how large the value is:
//   0: 0-32767, 1: 32768-65535, 2: 65536-2147483647, 3: too large (2^31 or more).
#pragma once

#include <cstdint>
#include <string_view>

namespace lexgram {

struct TokenValue {
    std::uint16_t kind = 0;
    std::uint16_t low = 0;
    std::uint16_t high = 0;
};

TokenValue convertInteger(std::string_view text, unsigned base);

}  // namespace lexgram
