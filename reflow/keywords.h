// Keyword recognition for reflow's scanner: the 75 keywords, looked up without regard to case.
// The table holds the names in lower case; it serves keyword recognition only, so an ordinary
// identifier is never entered and no count of names limits a source. A small open-addressed
// table, built at compile time from the keyword spellings of the token names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reflow/tokencodes.h"

namespace reflow {

inline constexpr walk::Word firstKeyword = Token::All;
inline constexpr walk::Word lastKeyword = Token::When;
inline constexpr std::size_t keywordCount = lastKeyword - firstKeyword + 1;
static_assert(keywordCount == 75);
static_assert(Token::Include == 40 && Token::Not == 51 && Token::LeftParen == 81);

// The spellings of the symbols and keywords (their aliases), by token code.
inline constexpr std::size_t codeCount = Token::FormFeed + 1;
inline constexpr std::array<std::string_view, codeCount> spellings = [] {
    std::array<std::string_view, codeCount> s{};
    for (const walk::NamedValue& e : Token::entries)
        if (e.value < codeCount) s[e.value] = e.alias;
    return s;
}();

// The spelling of a symbol or keyword token, or empty for any other code.
constexpr std::string_view spelling(walk::Word code) {
    return code < codeCount ? spellings[code] : std::string_view();
}

class Keywords {
public:
    static constexpr std::size_t maxLength = 11;  // "addresstype", "storageunit", "unsignedint"

    // The keyword code of `text` (1..n characters), or 0 for an ordinary identifier.
    walk::Word code(const char* text, std::size_t length) const {
        if (length < 2 || length > maxLength) return 0;
        std::array<char, maxLength> lower{};
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            lower[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        for (std::size_t at = hash(lower.data(), length);; at = (at + 1) % slots) {
            const Entry& e = table_[at];
            if (e.code == 0) return 0;
            if (e.length == length &&
                std::string_view(e.name.data(), length) == std::string_view(lower.data(), length))
                return e.code;
        }
    }

    constexpr Keywords() {
        for (walk::Word code = firstKeyword; code <= lastKeyword; ++code) {
            const std::string_view name = spelling(code);
            std::size_t at = hash(name.data(), name.size());
            while (table_[at].code != 0) at = (at + 1) % slots;
            Entry& e = table_[at];
            e.code = code;
            e.length = static_cast<std::uint8_t>(name.size());
            for (std::size_t i = 0; i < name.size(); ++i) e.name[i] = name[i];
        }
    }

private:
    static constexpr std::size_t slots = 256;  // at most 75 used: short probes, always an empty
    struct Entry {
        std::array<char, maxLength> name{};
        std::uint8_t length = 0;
        walk::Word code = 0;  // 0: empty
    };
    static constexpr std::size_t hash(const char* s, std::size_t n) {
        return (static_cast<unsigned char>(s[0]) * 31u + static_cast<unsigned char>(s[1]) * 7u +
                static_cast<unsigned char>(s[n - 1]) * 3u + n * 17u) %
               slots;
    }
    std::array<Entry, slots> table_{};
};

inline constexpr Keywords keywords{};

}  // namespace reflow
