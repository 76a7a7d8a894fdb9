// The search commands and the global command through headless runs: finds and failures at
// either end of the text, the repeat forms, the window searches' placement, and global
// substitutes and deletes including the text's last line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textcase.h"

namespace editor {
namespace {

using testing::DriveTree;
using testing::Screen;
using testing::TextCase;

// Eight lines; lines 2 and 5 hold the pattern "key".
const std::vector<std::string> eight = {"l1", "key2", "l3", "l4", "a key5", "l6", "l7", "l8"};

TEST(Search, FindsAndFails) {
    const std::vector<std::string> lastHas = {"key1", "l2", "key3"};
    const std::vector<TextCase> cases = {
        {"forward from the start", eight, "/key<Enter>", eight, "", "key2"},
        {"forward to the next", eight, ":2<Enter>/key<Enter>", eight, "", "a key5"},
        {"forward past the last find", eight, ":5<Enter>/key<Enter>", eight, "?not found",
         "a key5"},
        {"no wrap to the start", eight, ":7<Enter>/key<Enter>", eight, "?not found", "l7"},
        {"backward", eight, ":5<Enter>?key<Enter>", eight, "", "key2"},
        {"backward past the first find", eight, ":2<Enter>?key<Enter>", eight, "?not found",
         "key2"},
        {"from an address", eight, ":3/key<Enter>", eight, "", "a key5"},
        {"closing delimiter", eight, "/key/<Enter>", eight, "", "key2"},
        {"n and p repeat", eight, "/key<Enter>np", eight, "", "key2"},
        {"n goes on", eight, "/key<Enter>n", eight, "", "a key5"},
        {"typed n and p", eight, "/key<Enter>:n<Enter>:p<Enter>", eight, "", "key2"},
        {"bare delimiter repeats", eight, "/key<Enter>/<Enter>", eight, "", "a key5"},
        {"question mark repeats backward", eight, "/key<Enter>:8<Enter>?<Enter>", eight, "",
         "a key5"},
        {"no pattern yet", eight, "n", eight, "?no pattern", "l1"},
        {"empty field, nothing remembered", eight, "/<Enter>", eight, "?no pattern", "l1"},
        {"last line tested when current", lastHas, ":3<Enter>/key<Enter>", lastHas, "", "key3"},
        {"first line tested when current", lastHas, "?key<Enter>", lastHas, "", "key1"},
        {"line start stays", eight, ":3/^<Enter>", eight, "", "l3"},
        {"line end stays", eight, ":4?$<Enter>", eight, "", "l4"},
        {"dot star is literal", {"ab", "a.*"}, "/a.*<Enter>", {"ab", "a.*"}, "", "a.*"},
        {"after a substitute",
         eight,
         ":s/l/m/<Enter>n",
         {"m1", "key2", "l3", "l4", "a key5", "l6", "l7", "l8"},
         "",
         "l3"},
    };
    for (const auto& c : cases) testing::checkTextCase(c);
}

TEST(Search, WindowSearches) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 80; ++i)
        lines.push_back(i == 30 || i == 45 || i == 70 ? "key" + std::to_string(i)
                                                      : "l" + std::to_string(i));
    struct Case {
        std::string keys;
        int row;          // window row of the current line
        std::string top;  // text of row 0
        std::string error;
    };
    const std::vector<Case> cases = {
        {"{key<Enter>", 0, "key30", ""},
        {":31{key/<Enter>", 0, "key45", ""},
        {":60<Enter>}key<Enter>", 20, "l25", ""},
        {":44<Enter>}key?<Enter>", 20, "l10", ""},
        {":10<Enter>{zz<Enter>", 0, "l10", "?not found"},
        {":40<Enter>}zz<Enter>", 20, "l20", "?not found"},
        {":20<Enter>{key<Enter>{<Enter>", 0, "key45", ""},
        {":50<Enter>{key<Enter>", 10, "l60", ""},  // too near the end for the top row
    };
    DriveTree tree;
    tree.write("a.hv", testing::dosText(lines));
    for (const auto& c : cases) {
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_EQ(testing::currentRow(s), c.row) << c.keys << "\n" << s.dump();
        EXPECT_EQ(s.text(0), c.top) << c.keys << "\n" << s.dump();
        if (!c.error.empty()) {
            EXPECT_TRUE(testing::endsWith(s.rows[22], " " + c.error)) << c.keys << "\n" << s.dump();
        }
        // The top row and the marker could be right while rows further down are stale, so the
        // whole window is compared with the text.
        EXPECT_TRUE(testing::windowShows(s, lines)) << c.keys << "\n" << s.dump();
    }
}

TEST(Global, SubstituteAndDelete) {
    const std::vector<std::string> xxyx = {"x", "x", "y", "x"};
    const std::vector<std::string> mixed = {"a x", "b", "x c x", "d", "x"};
    // In the "too long" case 99 characters and "yy" would make 101; the line is cut at 100, so one
    // y stays.
    const std::vector<TextCase> cases = {
        {"delete to the last line", xxyx, ":g/x/d<Enter>", {"y"}, "", "y"},
        {"delete ending on the last line",
         {"a x", "b", "x c", "x d"},
         ":g/x/d<Enter>",
         {"b"},
         "",
         "b"},
        {"delete every line", xxyx, ":g/^/d<Enter>", {}, "", "-"},
        {"delete in a range", mixed, ":2,3g/x/d<Enter>", {"a x", "b", "d", "x"}, "", "d"},
        {"delete a range of matching lines",
         {"x1", "x2", "x3", "x4"},
         ":1,3g/x/d<Enter>",
         {"x4"},
         "",
         "x4"},
        {"delete the first line only", mixed, ":1g/x/d<Enter>", {"b", "x c x", "d", "x"}, "", "b"},
        {"delete nothing", mixed, ":g/q/d<Enter>", mixed, "", "a x"},
        {"substitute first match per line",
         mixed,
         ":g/x/s/x/y/<Enter>",
         {"a y", "b", "y c x", "d", "y"},
         "",
         "y"},
        {"substitute every match",
         mixed,
         ":g/x/s/x/y/g<Enter>",
         {"a y", "b", "y c y", "d", "y"},
         "",
         "y"},
        {"substitute reusing the global pattern",
         mixed,
         ":g/x/s//z/<Enter>",
         {"a z", "b", "z c x", "d", "z"},
         "",
         "z"},
        {"other pattern in the line command",
         mixed,
         ":g/x/s/c/C/<Enter>",
         {"a x", "b", "x C x", "d", "x"},
         "",
         "x"},
        {"every line", {"a", "b"}, ":g/$/s/$/;/<Enter>", {"a;", "b;"}, "", "b;"},
        {"in a range",
         mixed,
         ":2,4g/x/s/x/y/<Enter>",
         {"a x", "b", "y c x", "d", "x"},
         "",
         "y c x"},
        {"any delimiter", {"a/b", "c"}, ":g,/,s;/;-;<Enter>", {"a-b", "c"}, "", "a-b"},
        {"the remembered pattern", mixed, "/c<Enter>:g//d<Enter>", {"a x", "b", "d", "x"}, "", "d"},
        {"no closing delimiter", mixed, ":g/x<Enter>", mixed, "?global substitute/delete only",
         "a x"},
        {"other line command", mixed, ":g/x/p<Enter>", mixed, "?global substitute/delete only",
         "a x"},
        {"no pattern", mixed, ":g<Enter>", mixed, "?no pattern", "a x"},
        {"bad line command", mixed, ":g/x/sq<Enter>", mixed, "?bad pattern", "-"},
        {"too long",
         {std::string(99, 'x')},
         ":g/x/s/$/yy/<Enter>",
         {std::string(99, 'x') + "y"},
         "?line too long (truncated)",
         "-"},
    };
    for (const auto& c : cases) testing::checkTextCase(c);
}

// After a global command the pattern and replacement are the line command's.
TEST(Global, LeavesTheLineCommandsPattern) {
    const std::vector<std::string> lines = {"ab", "ab", "cb"};
    testing::checkTextCase({"s repeats the line command",
                            lines,
                            ":g/a/s/b/d/<Enter>:3s<Enter>",
                            {"ad", "ad", "cd"},
                            "",
                            "cd"});
    testing::checkTextCase({"n searches the line command's pattern",
                            {"ab", "xb", "b"},
                            ":g/a/s/b/d/<Enter>n",
                            {"ad", "xb", "b"},
                            "",
                            "xb"});
}

}  // namespace
}  // namespace editor
