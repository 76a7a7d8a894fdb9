// ConvertInteger in four base-256 digits d0 (lowest) to d3.
#include "lexgram/convertinteger.h"

#include <cstdint>

namespace lexgram {

namespace {

TokenValue valueOf(unsigned d0, unsigned d1, unsigned d2, unsigned d3) {
    if (d3 > 255) d3 = 255;
    TokenValue value;
    value.low = static_cast<std::uint16_t>(256 * d1 + d0);
    value.high = static_cast<std::uint16_t>(256 * d3 + d2);
    if (value.high > 32767)
        value.kind = 3;
    else if (value.high != 0)
        value.kind = 2;
    else if (value.low > 32767)
        value.kind = 1;
    else
        value.kind = 0;
    return value;
}

// The digits one by one, for any text.
TokenValue convertDigits(std::string_view text, unsigned base) {
    unsigned d[4] = {0, 0, 0, 0};
    for (char ch : text) {
        const unsigned c = static_cast<unsigned char>(ch);
        const unsigned v = (c >= 'A' && c <= 'F') ? c - 55 : c - 48;
        d[0] = d[0] * base + v;
        for (int k = 0; k < 3; ++k) {
            d[k + 1] = d[k + 1] * base + d[k] / 256;
            d[k] %= 256;
        }
        if (d[3] > 255) break;
    }
    return valueOf(d[0], d[1], d[2], d[3]);
}

}  // namespace

// The digits are exact base-256 digits of the value, d3 holding whatever lies above d2, as long
// as every character counts 0-15 (a digit or "A"-"F", all that an integer literal's text
// holds): then the value is accumulated in one word instead, up to the point where d3 would
// exceed 255. Any other character takes the digit by digit path.
TokenValue convertAny(std::string_view text, unsigned base) {
    std::uint64_t value = 0;
    for (char ch : text) {
        const unsigned c = static_cast<unsigned char>(ch);
        unsigned v = c - '0';
        if (v > 9) {
            v = c - 'A';
            if (v > 5) return convertDigits(text, base);
            v += 10;
        }
        value = value * base + v;
        if (value > 0xFFFFFFFFu) break;  // d3 > 255
    }
    return valueOf(static_cast<unsigned>(value & 0xFF), static_cast<unsigned>(value >> 8 & 0xFF),
                   static_cast<unsigned>(value >> 16 & 0xFF), static_cast<unsigned>(value >> 24));
}

}  // namespace lexgram
