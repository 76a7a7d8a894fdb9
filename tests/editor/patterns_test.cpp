// The pattern rules on their own: delimited fields, the literal search, the pattern forms and
// the substitution on one line, with its limit.
#include "editor/patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor {
namespace {

// The first character of the buffer is the delimiter, whatever it is: "xaxbx" gives "a". The field
// runs to the next delimiter, which stays at the front of the rest, so "/abc/def" leaves "/def"
// ready for another call. Without a second delimiter the field takes all that is left.
TEST(Patterns, TakeField) {
    struct Case {
        std::string buffer, defaultText;
        std::string variable, rest;  // afterwards
    };
    const std::vector<Case> cases = {
        {"/abc/def", "old", "abc", "/def"}, {"//def", "old", "old", "/def"},
        {"/abc", "old", "abc", ""},         {"/", "old", "old", ""},
        {";a/b;c", "old", "a/b", ";c"},     {"xaxbx", "old", "a", "xbx"},
        {"/abc/", "", "abc", "/"},
    };
    for (const auto& c : cases) {
        std::string buffer = c.buffer, variable = "before";
        takeField(buffer, variable, c.defaultText);
        EXPECT_EQ(variable, c.variable) << c.buffer;
        EXPECT_EQ(buffer, c.rest) << c.buffer;
    }
    // The variable as its own default: an empty field keeps it.
    std::string buffer = "//x", pattern = "kept";
    // The same string is both target and default, so clearing the target before the default is
    // read could lose the text to keep.
    takeField(buffer, pattern, pattern);
    EXPECT_EQ(pattern, "kept");
    EXPECT_EQ(buffer, "/x");
}

// Positions count from 1 and 0 means not found. An empty pattern is found at 1, even in an empty
// text. Case matters, and "^", "$" and "." stand for themselves here.
TEST(Patterns, FindText) {
    struct Case {
        std::string text, pattern;
        std::int32_t position;
    };
    const std::vector<Case> cases = {
        {"banana", "an", 2}, {"banana", "", 1},  {"", "", 1},       {"", "a", 0},
        {"abc", "abcd", 0},  {"Banana", "b", 0}, {"a.b", ".", 2},   {"ab", "b", 2},
        {"a^b", "^", 2},     {"x$", "$", 2},     {"abab", "ab", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findText(c.text, c.pattern), c.position) << c.text << " / " << c.pattern;
}

// "^" and "$" are special only as the whole pattern. A ".*" at the end is taken off and sets
// toEnd, so "x.*" searches for "x"; in the middle, as in "a.*b", it is plain text.
TEST(Patterns, Forms) {
    using Form = LinePattern::Form;
    struct Case {
        std::string pattern;
        Form form;
        std::string text;
        bool toEnd;
    };
    const std::vector<Case> cases = {
        {"^", Form::lineStart, "", false},   {"$", Form::lineEnd, "", false},
        {".*", Form::text, "", true},        {"x.*", Form::text, "x", true},
        {"^x", Form::text, "^x", false},     {"x$", Form::text, "x$", false},
        {"*", Form::text, "*", false},       {".", Form::text, ".", false},
        {"a.*b", Form::text, "a.*b", false},
    };
    for (const auto& c : cases) {
        const LinePattern p = substitutePattern(c.pattern);
        EXPECT_EQ(p.form, c.form) << c.pattern;
        EXPECT_EQ(p.text, c.text) << c.pattern;
        EXPECT_EQ(p.toEnd, c.toEnd) << c.pattern;
    }
}

// A global change goes on behind the text it has put in, so "aaa" with "a" to "aa" gives six
// letters and ends. With "aa" to "a" the first two become one and the third stays, giving "aa". A
// pattern that runs to the end leaves nothing for a second match.
TEST(Patterns, SubstituteLine) {
    struct Case {
        std::string text, pattern, replacement;
        bool global;
        std::string result;
        bool changed, truncated;
    };
    // One short of the limit of 100: adding "bc" at the end keeps "b" and drops "c", and adding it
    // in front keeps 98 of the letters.
    const std::string a99(99, 'a');
    const std::vector<Case> cases = {
        {"banana", "a", "b", false, "bbnana", true, false},
        {"banana", "a", "b", true, "bbnbnb", true, false},
        {"banana", "an", "", true, "ba", true, false},
        {"banana", "q", "b", true, "banana", false, false},
        {"x", "^", "    ", false, "    x", true, false},
        {"", "^", "    ", false, "    ", true, false},
        {"x", "$", ";", false, "x;", true, false},
        {"ax = 1", "x.*", "y", false, "ay", true, false},
        {"ax = 1 x", "x.*", "y", true, "ay", true, false},
        {"abc", ".*", "z", false, "z", true, false},
        {"", ".*", "z", false, "z", true, false},
        {"abc", "q.*", "z", false, "abc", false, false},
        {"aaa", "a", "aa", true, "aaaaaa", true, false},
        {"aaa", "aa", "a", true, "aa", true, false},
        {a99, "$", "bc", false, a99 + "b", true, true},
        {a99, "^", "bc", false, "bc" + a99.substr(0, 98), true, true},
        {a99, "a", "aa", true, std::string(100, 'a'), true, true},
        {a99 + "x", "x", "", false, a99, true, false},
        {std::string(100, 'a'), "a", "b", false, "b" + std::string(99, 'a'), true, false},
    };
    for (const auto& c : cases) {
        // Starts with other text to show that the result is written even when nothing matches.
        std::string result = "stale";
        const LineChange change = substituteLine(c.text, substitutePattern(c.pattern),
                                                 c.replacement, c.global, 100, result);
        const std::string name =
            c.text + " s/" + c.pattern + "/" + c.replacement + "/" + (c.global ? "g" : "");
        EXPECT_EQ(result, c.result) << name;
        // A line of exactly 100 characters is not truncated; the flag is set only when text is
        // dropped.
        EXPECT_EQ(change.changed, c.changed) << name;
        EXPECT_EQ(change.truncated, c.truncated) << name;
    }
}

}  // namespace
}  // namespace editor
