// Terminal byte sequences to PC key words.
#include "platform/bios/keydecoder.h"

#include <string>

#include "platform/bios/keys.h"
#include "platform/bios/pcglyphs.h"

namespace bios {

namespace {

// ESC [ ... or ESC O ...: `body` is what follows the ESC up to and including the final byte.
std::optional<KeyWord> controlSequence(const std::string& body) {
    struct Sequence {
        const char* body;
        KeyWord key;
    };
    static constexpr Sequence sequences[] = {
        {"[A", key::up},    {"[B", key::down}, {"[C", key::right},   {"[D", key::left},
        {"OA", key::up},    {"OB", key::down}, {"OC", key::right},   {"OD", key::left},
        {"OP", key::f1},    {"OQ", key::f2},   {"OR", key::f3},      {"OS", key::f4},
        {"[11~", key::f1},  {"[12~", key::f2}, {"[13~", key::f3},    {"[14~", key::f4},
        {"[[A", key::f1},   {"[[B", key::f2},  {"[[C", key::f3},     {"[[D", key::f4},
        {"[2~", key::ins},  {"[3~", key::del}, {"[H", key::home},    {"[F", key::end},
        {"OH", key::home},  {"OF", key::end},  {"[1~", key::home},   {"[4~", key::end},
        {"[7~", key::home}, {"[8~", key::end}, {"[5~", key::pageUp}, {"[6~", key::pageDown},
        {"[200~", pasteStart}, {"[201~", pasteEnd},
    };
    for (const Sequence& s : sequences) {
        // The whole body must match, so a sequence with extra parameters, such as "[1;5A", equals
        // no entry and gives no key.
        if (body == s.body) return s.key;
    }
    return std::nullopt;
}

// Builds the code point from the lead byte's low bits and six bits of each byte after it, then
// looks up its PC code. For the bytes C3 A9, extra is 1, the lead leaves 3, and 3 * 64 + 0x29 is
// 0xE9, an e with acute accent: PC code 0x82.
std::optional<KeyWord> utf8Character(int lead, const ByteSource& next) {
    int extra = (lead & 0xE0) == 0xC0   ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    // A continuation byte (80 to BF) or F8 and above cannot start a character; no further byte is
    // read for it.
    if (extra < 0) return std::nullopt;
    char32_t glyph = static_cast<char32_t>(lead & (0x3F >> extra));
    for (int i = 0; i < extra; ++i) {
        int c = next(escapeDelayMs);
        if (c < 0 || (c & 0xC0) != 0x80) return std::nullopt;
        glyph = (glyph << 6) | static_cast<char32_t>(c & 0x3F);
    }
    std::optional<std::uint8_t> code = pcCodeFor(glyph);
    if (!code) return std::nullopt;
    return keyForCharacter(*code);
}

}  // namespace

std::optional<KeyWord> decodeAfterEscape(const ByteSource& next) {
    int b = next(escapeDelayMs);
    if (b < 0) return key::escape;
    if (b == 'c' || b == 'C') return key::altC;
    if (b != '[' && b != 'O') return std::nullopt;  // ESC with some other key: Alt and that key
    std::string body(1, static_cast<char>(b));
    // Parameters and intermediates, then one final byte from @ to ~ ("[[" opens the Linux
    // console's function keys and is followed by one letter).
    for (int length = 0; length < 16; ++length) {
        // The bound on the loop keeps a stream without a final byte from holding the decoder here.
        int c = next(escapeDelayMs);
        if (c < 0) return std::nullopt;
        body += static_cast<char>(c);
        // The second "[" lies in the range of final bytes and would otherwise end the sequence
        // before its letter.
        bool linuxPrefix = body == "[[";
        if (!linuxPrefix && c >= 0x40 && c <= 0x7E) return controlSequence(body);
    }
    return std::nullopt;
}

std::optional<KeyWord> decodeKey(const ByteSource& next, int firstTimeoutMs) {
    int b = next(firstTimeoutMs);
    if (b < 0) return std::nullopt;
    // 27 and 127 must be caught before keyForCharacter, which would give Esc without reading the
    // rest of a sequence, and Ctrl-Backspace for 127.
    if (b == 27) return decodeAfterEscape(next);
    if (b == 127) return key::backspace;
    if (b >= 0x80) return utf8Character(b, next);
    return keyForCharacter(static_cast<std::uint8_t>(b));
}

}  // namespace bios
