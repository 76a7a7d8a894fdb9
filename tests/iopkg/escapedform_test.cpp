// The escaped form of literal text: each escaped character in both kinds of literal.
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

}  // namespace
