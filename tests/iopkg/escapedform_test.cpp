// The escaped form of literal text: each escaped character in both kinds of literal, and the
// letters read back.
#include "iopkg/escapedform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapedForm, EachCharacterInBothLiterals) {
    struct Case {
        std::string text;
        bool charLiteral;
        std::string expected;
    };
    const Case cases[] = {
        {std::string("a\0b", 3), false, "a$Eb"},
        {"\n\f$'", false, "$N$F$$$'"},
        {" \t", false, " \t"},
        {" \t", true, "$S$T"},
        {std::string("\0\n\f$' \tz", 8), true, "$E$N$F$$$'$S$Tz"},
        {"", true, ""},
        {"\r\x7f\xff", false, "\r\x7f\xff"},
    };
    for (const Case& c : cases) {
        char out[32];
        const char* end = iopkg::putEscaped(out, c.text, c.charLiteral);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)), c.expected) << c.expected;
    }
}

// Every letter that stands for a character is written back as that letter; no other is one.
TEST(EscapedForm, LettersReadBack) {
    for (int letter = 0; letter < 256; ++letter) {
        const char c = iopkg::escapedCharacter(static_cast<unsigned char>(letter));
        const bool known =
            std::string_view("EFNST").find(static_cast<char>(letter)) != std::string_view::npos;
        if (letter == 0) continue;  // NUL is no letter
        EXPECT_EQ(c != '?', known) << letter;
        if (!known) continue;
        char out[4];
        const char* end = iopkg::putEscaped(out, std::string_view(&c, 1), true);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)),
                  std::string("$") + static_cast<char>(letter))
            << letter;
    }
}

}  // namespace
