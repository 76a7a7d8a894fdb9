// Character classes of the scanner and the lower-case table, both 128-entry tables over the
// characters 0-127, and the classes over all 256 byte values for scanning the bytes read
// directly: there every byte above 127 is a stray byte (class Stray), and NUL stays the class
// Nul, the end of what is in hand, which the scanner tells from a NUL byte inside a line (a
// stray byte too) by where it stands. The class numbers are those the scanner's table program
// tests.
#pragma once

#include <array>
#include <cstdint>

#include "lexgram/scannernames.h"

namespace lexgram {

namespace detail {

constexpr std::array<std::uint8_t, 128> buildClasses() {
    std::array<std::uint8_t, 128> c{};
    for (auto& k : c) k = CharClass::Other;
    for (int ch = 'A'; ch <= 'Z'; ++ch) c[ch] = CharClass::Letter;
    for (int ch = 'a'; ch <= 'z'; ++ch) c[ch] = CharClass::Letter;
    for (int ch = '0'; ch <= '9'; ++ch) c[ch] = CharClass::Digit;
    c['_'] = CharClass::Underscore;
    c['$'] = CharClass::Dollar;
    c['\''] = CharClass::Quote;
    c['{'] = CharClass::LeftBrace;
    c['}'] = CharClass::RightBrace;
    c['%'] = CharClass::Percent;
    c['#'] = CharClass::Hash;
    c['('] = CharClass::LeftParen;
    c[')'] = CharClass::RightParen;
    c['['] = CharClass::LeftBracket;
    c[']'] = CharClass::RightBracket;
    c['*'] = CharClass::Star;
    c['+'] = CharClass::Plus;
    c[','] = CharClass::Comma;
    c['-'] = CharClass::Minus;
    c['.'] = CharClass::Dot;
    c[':'] = CharClass::Colon;
    c[';'] = CharClass::Semicolon;
    c['<'] = CharClass::Less;
    c['='] = CharClass::Equal;
    c['>'] = CharClass::Greater;
    c['^'] = CharClass::Caret;
    c['@'] = CharClass::At;
    c[' '] = CharClass::Space;
    c['\t'] = CharClass::Tab;
    c['\f'] = CharClass::FormFeed;
    c['\n'] = CharClass::LineFeed;
    c[0] = CharClass::Nul;
    return c;
}

constexpr std::array<unsigned char, 128> buildLowerCase() {
    std::array<unsigned char, 128> l{};
    for (int ch = 0; ch < 128; ++ch)
        l[ch] = static_cast<unsigned char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return l;
}

}  // namespace detail

inline constexpr std::array<std::uint8_t, 128> characterClass = detail::buildClasses();

// The class of a byte as the scanner reads it: bytes above 127 are stray bytes.
inline constexpr std::array<std::uint8_t, 256> byteClass = [] {
    std::array<std::uint8_t, 256> c{};
    for (int ch = 0; ch < 256; ++ch) c[ch] = ch < 128 ? characterClass[ch] : CharClass::Stray;
    return c;
}();

inline constexpr std::array<unsigned char, 128> lowerCaseTable = detail::buildLowerCase();

// Characters above 127 are never looked up; this maps them to themselves for safety.
constexpr unsigned char lowerCase(unsigned char c) { return c < 128 ? lowerCaseTable[c] : c; }

}  // namespace lexgram
