// ConvertInteger in four base-256 digits d0 (lowest) to d3.
#include "lexgram/convertinteger.h"

namespace lexgram {

TokenValue convertInteger(std::string_view text, unsigned base) {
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
    if (d[3] > 255) d[3] = 255;
    TokenValue value;
    value.low = static_cast<std::uint16_t>(256 * d[1] + d[0]);
    value.high = static_cast<std::uint16_t>(256 * d[3] + d[2]);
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

}  // namespace lexgram
