// Token codes and keywords of lexgram. The numbers are defined once, in lexgram/tokens.names,
// which the table programs read too; walkasm turns it into lexgram/tokencodes.h (namespace
// lexgram::Token). This header adds the keyword list derived from it: the 75 keywords in code
// order 4..78, spelled as their aliases.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lexgram/tokencodes.h"

namespace lexgram::tokens {

inline constexpr walk::Word firstKeyword = Token::All;
inline constexpr walk::Word lastKeyword = Token::When;
inline constexpr std::size_t keywordCount = lastKeyword - firstKeyword + 1;
static_assert(keywordCount == 75);
static_assert(Token::Include == 38);

namespace detail {
constexpr std::array<std::string_view, keywordCount> buildKeywords() {
    std::array<std::string_view, keywordCount> k{};
    for (const walk::NamedValue& e : Token::entries)
        if (e.value >= firstKeyword && e.value <= lastKeyword) k[e.value - firstKeyword] = e.alias;
    return k;
}
}  // namespace detail

// keywordSpellings[code - 4]: the keyword's spelling, in lower case.
inline constexpr std::array<std::string_view, keywordCount> keywordSpellings =
    detail::buildKeywords();

// The spelling of a symbol or keyword token (its alias), or empty for any other code.
constexpr std::string_view spelling(walk::Word code) {
    for (const walk::NamedValue& e : Token::entries)
        if (e.value == code) return e.alias;
    return {};
}

}  // namespace lexgram::tokens
