// Keyword recognition: every keyword in any case gives its code; near misses give 0.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "reflow/keywords.h"

namespace reflow {
namespace {

// The buffer starts zeroed, so the bytes after the word are zeros. string::copy does not check the
// destination: a word may have at most 127 characters.
walk::Word lookUp(const std::string& word) {
    std::array<char, 127> text{};  // the scanner's token text: 16 bytes always readable
    word.copy(text.data(), word.size());
    return keywords.code(text.data(), word.size());
}

TEST(Keywords, EveryKeywordInAnyCase) {
    // Relies on the keyword codes being one unbroken range, each with a spelling.
    for (walk::Word code = firstKeyword; code <= lastKeyword; ++code) {
        const std::string lower(spelling(code));
        std::string upper = lower;
        // Valid only for the letters a to z, so spellings must consist of these.
        for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
        std::string mixed = lower;
        mixed[0] = upper[0];
        SCOPED_TRACE(lower);
        EXPECT_EQ(lookUp(lower), code);
        EXPECT_EQ(lookUp(upper), code);
        EXPECT_EQ(lookUp(mixed), code);
        if (lower != "return") {  // "returns" is one too
            EXPECT_EQ(lookUp(lower + "s"), 0);
        }
        EXPECT_EQ(lookUp(lower + "_"), 0);
        EXPECT_EQ(lookUp(lower + "1"), 0);
    }
    EXPECT_EQ(spelling(Token::Include), "include");
    // The loop would still pass if codes and spellings moved together; these two numbers pin the
    // actual values.
    EXPECT_EQ(lookUp("include"), 40);
    EXPECT_EQ(lookUp("not"), 51);
}

TEST(Keywords, OrdinaryIdentifiers) {
    // "be_in" has the length of "begin" and differs in one character, so a match on length and
    // first letters is not enough.
    for (const char* word : {"x", "i", "en", "ifx", "nil_", "unsignedints", "storageunit2",
                             "addresstypeX", "u0", "b_e_g_i_n", "be_in"})
        EXPECT_EQ(lookUp(word), 0) << word;
}

}  // namespace
}  // namespace reflow
