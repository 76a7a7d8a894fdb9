// Keyword recognition for reflow's scanner: the 75 keywords, looked up without regard to case.
// The table holds the names in lower case; it serves keyword recognition only, so an ordinary
// identifier is never entered and no count of names limits a source. A small open-addressed
// table of names as two 8-byte words, built at compile time from the keyword spellings of the
// token names; this machine's byte order is little-endian.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "reflow/tokencodes.h"

namespace reflow {

inline constexpr walk::Word firstKeyword = Token::All;
inline constexpr walk::Word lastKeyword = Token::When;
inline constexpr std::size_t keywordCount = lastKeyword - firstKeyword + 1;
static_assert(keywordCount == 75);
static_assert(Token::Include == 40 && Token::Not == 51 && Token::LeftParen == 81);

// The spellings of the symbols and keywords (their aliases), by token code, each in a buffer of
// 16 bytes so that a copy of up to 16 bytes may always be made from it.
inline constexpr std::size_t codeCount = Token::FormFeed + 1;
struct Spelling {
    std::array<char, 16> text{};
    std::uint8_t length = 0;
    constexpr std::string_view view() const { return {text.data(), length}; }
};
inline constexpr std::array<Spelling, codeCount> spellings = [] {
    std::array<Spelling, codeCount> s{};
    for (const walk::NamedValue& e : Token::entries) {
        if (e.value >= codeCount) continue;
        for (std::size_t i = 0; i < e.alias.size() && i < 16; ++i) s[e.value].text[i] = e.alias[i];
        s[e.value].length = static_cast<std::uint8_t>(e.alias.size());
    }
    return s;
}();

// The spelling of a symbol or keyword token, or empty for any other code.
constexpr std::string_view spelling(walk::Word code) {
    return code < codeCount ? spellings[code].view() : std::string_view();
}

static_assert(std::endian::native == std::endian::little, "keyword words are little-endian");

class Keywords {
public:
    static constexpr std::size_t maxLength = 11;  // "addresstype", "storageunit", "unsignedint"

    // The keyword code of the `length` characters at `text` (letters, digits and "_"), or 0 for
    // an ordinary identifier. The 16 bytes from `text` on may be read.
    walk::Word code(const char* text, std::size_t length) const {
        if (length < 2 || length > maxLength) return 0;
        std::uint64_t w0 = 0;
        std::uint64_t w1 = 0;
        std::memcpy(&w0, text, 8);
        std::memcpy(&w1, text + 8, 8);
        // Lower case: letters get bit 5; digits have it already, and "_" (in no keyword) turns
        // into a byte no keyword holds.
        w0 = (w0 | 0x2020202020202020u) & mask(length);
        w1 = (w1 | 0x2020202020202020u) & mask(length > 8 ? length - 8 : 0);
        for (std::size_t at = hash(w0, length);; at = (at + 1) % slots) {
            const Entry& e = table_[at];
            if (e.code == 0) return 0;
            if (e.w0 == w0 && e.w1 == w1) return e.code;
        }
    }

    constexpr Keywords() {
        for (walk::Word code = firstKeyword; code <= lastKeyword; ++code) {
            const std::string_view name = spelling(code);
            std::uint64_t w0 = 0;
            std::uint64_t w1 = 0;
            for (std::size_t i = 0; i < name.size(); ++i) {
                const std::uint64_t byte = static_cast<unsigned char>(name[i]);
                if (i < 8)
                    w0 |= byte << (8 * i);
                else
                    w1 |= byte << (8 * (i - 8));
            }
            std::size_t at = hash(w0, name.size());
            while (table_[at].code != 0) at = (at + 1) % slots;
            table_[at] = {w0, w1, code};
        }
    }

private:
    static constexpr std::size_t slots = 256;  // at most 75 used: short probes, always an empty
    struct Entry {
        std::uint64_t w0 = 0;  // the name's first 8 bytes, little-endian, zero-padded
        std::uint64_t w1 = 0;  // the rest
        walk::Word code = 0;   // 0: empty
    };
    // The low `n` bytes of a word (n at most 8).
    static constexpr std::uint64_t mask(std::size_t n) {
        return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    }
    static constexpr std::size_t hash(std::uint64_t w0, std::size_t n) {
        return static_cast<std::size_t>(((w0 * 0x9E3779B97F4A7C15u) >> 56) ^ (n * 29)) % slots;
    }
    std::array<Entry, slots> table_{};
};

inline constexpr Keywords keywords{};

}  // namespace reflow
