// The substitute command through headless runs: every form and flag, the repeat forms, the
// remembered pattern and replacement, every message, the line it leaves current, marking mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textcase.h"

namespace editor {
namespace {

using testing::TextCase;

// Patterns are plain text but for a few forms: ^ alone is the line's start, $ alone its end, and
// .* stands for the rest of the line, as in "x.*". So "^x" matches those two characters in "a^xb"
// and leaves "xb" unchanged, although that line begins with x.
TEST(Substitute, FormsFlagsAndMessages) {
    // A line keeps at most 100 characters: 98 and "abcd" leave only "ab" added, and doubling the
    // 60 letters below would give 120, of which 100 stay.
    const std::string long98(98, 'k');
    const std::string as60(60, 'a');
    const std::vector<TextCase> cases = {
        {"first match", {"banana"}, ":s/a/b/<Enter>", {"bbnana"}, "", "bbnana"},
        {"g flag", {"banana"}, ":s/a/b/g<Enter>", {"bbnbnb"}, "", "bbnbnb"},
        {"other flags ignored", {"banana"}, ":s/a/b/p<Enter>", {"bbnana"}, "", "bbnana"},
        {"flags after g ignored", {"banana"}, ":s/a/b/gx<Enter>", {"bbnbnb"}, "", "bbnbnb"},
        {"empty replacement", {"banana"}, ":s/an//g<Enter>", {"ba"}, "", "ba"},
        {"replacement field not closed", {"banana"}, ":s/a/<Enter>", {"bnana"}, "", "bnana"},
        {"replacement runs to the end", {"banana"}, ":s/n/x y<Enter>", {"bax yana"}, "", "-"},
        {"replacement holds the pattern", {"aaa"}, ":s/a/aa/g<Enter>", {"aaaaaa"}, "", "aaaaaa"},
        {"line start",
         {"a", "", "c"},
         ":,s/^/    /<Enter>",
         {"    a", "    ", "    c"},
         "",
         "    c"},
        {"line end", {"a", "b"}, ":,s/$/;/<Enter>", {"a;", "b;"}, "", "b;"},
        {"to the end of the line", {"ax = 1"}, ":s/x.*/y/<Enter>", {"ay"}, "", "ay"},
        {"whole lines", {"one", "", "three"}, ":,s/.*/z/<Enter>", {"z", "z", "z"}, "", "z"},
        {"caret inside is literal", {"a^xb", "xb"}, ":,s/^x/q/<Enter>", {"aqb", "xb"}, "", "aqb"},
        {"dot and star are literal", {"a.b*c"}, ":s/./-/<Enter>:s/*/+/<Enter>", {"a-b+c"}, "", "-"},
        {"dollar inside is literal", {"a$b"}, ":s/$b/!/<Enter>", {"a!"}, "", "a!"},
        {"case matters", {"Aa"}, ":s/A/x/<Enter>", {"xa"}, "", "xa"},
        {"semicolon delimiter", {"a/b/c"}, ":s;/;|;g<Enter>", {"a|b|c"}, "", "a|b|c"},
        {"pattern not closed", {"banana"}, ":s/a<Enter>", {"banana"}, "?bad pattern", "banana"},
        {"bare delimiter", {"banana"}, ":s/<Enter>", {"banana"}, "?bad pattern", "banana"},
        {"unknown form", {"banana"}, ":sx<Enter>", {"banana"}, "?bad pattern", "banana"},
        {"other delimiter", {"a,b"}, ":s,a,b,<Enter>", {"a,b"}, "?bad pattern", "-"},
        {"nothing remembered", {"banana"}, "s", {"banana"}, "?no pattern", "banana"},
        {"empty pattern, nothing remembered",
         {"banana"},
         ":s//x/<Enter>",
         {"banana"},
         "?no pattern",
         "banana"},
        {"not found", {"banana"}, ":s/zz/y/<Enter>", {"banana"}, "?not found", "banana"},
        {"too long",
         {long98},
         ":s/$/abcd/<Enter>",
         {long98 + "ab"},
         "?line too long (truncated)",
         "-"},
        {"too long while global",
         {as60},
         ":s/a/bb/g<Enter>",
         {std::string(100, 'b')},
         "?line too long (truncated)",
         "-"},
        {"bare s repeats",
         {"banana", "banana"},
         ":s/a/b/<Enter>+s",
         {"bbnana", "bbnana"},
         "",
         "bbnana"},
        {"sg repeats globally",
         {"banana", "banana"},
         ":s/a/b/<Enter>:2sg<Enter>",
         {"bbnana", "bbnbnb"},
         "",
         "bbnbnb"},
        {"sgp repeats globally",
         {"banana", "banana"},
         ":s/a/b/<Enter>:2sgp<Enter>",
         {"bbnana", "bbnbnb"},
         "",
         "bbnbnb"},
        {"an empty pattern reuses the search's",
         {"banana"},
         "/an<Enter>:s//c/<Enter>",
         {"bcana"},
         "",
         "bcana"},
        {"an empty replacement is not the remembered one",
         {"banana", "banana"},
         ":s/a/x/<Enter>:2s/a//<Enter>",
         {"bxnana", "bnana"},
         "",
         "bnana"},
        {"a failed substitute still remembers",
         {"banana", "banqna"},
         ":s/q/x/<Enter>:2s<Enter>",
         {"banana", "banxna"},
         "",
         "banxna"},
    };
    // Every case starts the program anew, so a case that repeats a substitute or reuses a pattern
    // has to give the first command in its own keys.
    for (const auto& c : cases) testing::checkTextCase(c);
}

// What is left of a command is never taken for the quit command (every case checks that the
// program is still running).
TEST(Substitute, LeftoverTextDoesNotQuit) {
    // Q by itself quits. If the rest of the line were run as a command, the program would end
    // before its keys ran out, and the status would not be the 3 that the check demands.
    const std::vector<TextCase> cases = {
        {"flags", {"banana"}, ":s/a/b/Q<Enter>", {"bbnana"}, "", "bbnana"},
        {"refused form", {"banana"}, ":sQ<Enter>", {"banana"}, "?bad pattern", "banana"},
        {"global line command",
         {"banana"},
         ":g/a/Q<Enter>",
         {"banana"},
         "?global substitute/delete only",
         "banana"},
        {"global substitute's flags", {"banana"}, ":g/a/s/a/b/Q<Enter>", {"bbnana"}, "", "bbnana"},
    };
    for (const auto& c : cases) testing::checkTextCase(c);
}

// The current line afterwards: the last line changed, or the range's first when none was.
TEST(Substitute, LineLeftCurrent) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i)
        lines.push_back(i == 3 || i == 33 ? "x" + std::to_string(i) : "l");
    std::vector<std::string> changed = lines;
    changed[2] = "y3";
    changed[32] = "y33";
    const std::vector<TextCase> cases = {
        {"last change far below", lines, ":,s/x/y/<Enter>", changed, "", "y33"},
        {"range without a match", lines, ":35,40s/x/y/<Enter>", lines, "?not found", "l"},
        {"one line without a match", lines, ":30s/x/y/<Enter>", lines, "?not found", "l"},
    };
    for (const auto& c : cases) testing::checkTextCase(c);
    // The current line is the one the marker shows: line 30 sits on row 9 of a recentred window.
    testing::DriveTree tree;
    tree.write("a.hv", testing::dosText(lines));
    const testing::Screen s = tree.run("pcwen", {"a.hv"}, ":30s/x/y/<Enter>=");
    EXPECT_EQ(s.rows[23], "30") << s.dump();
}

TEST(Substitute, MarkedRange) {
    // Every line holds an "a", so a change outside the marked lines would show.
    const std::vector<std::string> lines = {"a1", "a2", "a3", "a4"};
    const std::vector<TextCase> cases = {
        {"typed substitute on the marked lines",
         lines,
         ":2<Enter>m<Down>:s/a/b/<Enter>",
         {"a1", "b2", "b3", "a4"},
         "",
         "b3"},
        {"marked upwards",
         lines,
         ":3<Enter>m<Up>:s/a/b/<Enter>",
         {"a1", "b2", "b3", "a4"},
         "",
         "b3"},
        {"repeat on the marked lines",
         lines,
         ":s/a/c/<Enter>:3<Enter>m<Down>s",
         {"c1", "a2", "c3", "c4"},
         "",
         "c4"},
        {"nothing found still ends marking", lines, "m<Down>:s/q/b/<Enter>", lines, "?not found",
         "a1"},
    };
    // The check's second run adds a write command to the same keys, so each case relies on the
    // substitute having ended marking.
    for (const auto& c : cases) testing::checkTextCase(c);
    // No line stays marked.
    testing::DriveTree tree;
    tree.write("a.hv", testing::dosText(lines));
    const testing::Screen s = tree.run("pcwen", {"a.hv"}, "m<Down><Down>:s/q/b/<Enter>");
    // Three lines were marked, on rows 0 to 2; the failed substitute must have cleared the * from
    // each of them.
    for (int r = 0; r < 4; ++r) EXPECT_NE(s.marker(r), "*") << s.dump();
}

TEST(Substitute, BothBuilds) {
    // The other runs in these tests use pcwen, the default program of checkTextCase, so this case
    // is the one that takes a substitute through tiwen.
    testing::checkTextCase({"tiwen", {"banana"}, ":s/a/b/g<Enter>", {"bbnbnb"}, "", "bbnbnb"},
                           "tiwen");
}

}  // namespace
}  // namespace editor
