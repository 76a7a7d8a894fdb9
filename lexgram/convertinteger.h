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

// Any text in any base.
TokenValue convertAny(std::string_view text, unsigned base);

// The usual literal, a decimal of at most 4 digits (at most 9999, kind 0), is converted here.
inline TokenValue convertInteger(std::string_view text, unsigned base) {
    if (base != 10 || text.size() > 4) return convertAny(text, base);
    unsigned value = 0;
    for (char ch : text) {
        const unsigned digit = static_cast<unsigned char>(ch) - unsigned{'0'};
        if (digit > 9) return convertAny(text, base);
        value = value * 10 + digit;
    }
    return {0, static_cast<std::uint16_t>(value), 0};
}

}  // namespace lexgram
