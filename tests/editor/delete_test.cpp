// The delete command through headless runs: single lines, ranges at either end, the whole text,
// the marked range, and the window rows it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textcase.h"

namespace editor {
namespace {

using testing::TextCase;

TEST(Delete, Ranges) {
    const std::vector<std::string> five = {"l1", "l2", "l3", "l4", "l5"};
    const std::vector<TextCase> cases = {
        {"current line", five, "d", {"l2", "l3", "l4", "l5"}, "", "l2"},
        {"a middle line", five, ":2d<Enter>", {"l1", "l3", "l4", "l5"}, "", "l3"},
        {"the last line", five, ":$d<Enter>", {"l1", "l2", "l3", "l4"}, "", "l4"},
        {"the last three lines", five, ":3,$d<Enter>", {"l1", "l2"}, "", "l2"},
        {"to the end", five, ":4,d<Enter>", {"l1", "l2", "l3"}, "", "l3"},
        {"twice", five, "dd", {"l3", "l4", "l5"}, "", "l3"},
        {"range backwards",
         five,
         ":3,1d<Enter>",
         {"l1", "l2", "l4", "l5"},
         "?range backwards",
         "l4"},
        {"everything", five, ":,d<Enter>", {}, "", "-"},
        {"on an empty text", {}, ":,d<Enter>d", {}, "?no lines in file", "-"},
        {"marked lines", five, ":2<Enter>m<Down><Down>d", {"l1", "l5"}, "", "l5"},
        {"marked upwards to the end", five, ":$<Enter>m<Up>d", {"l1", "l2", "l3"}, "", "l3"},
    };
    for (const auto& c : cases) testing::checkTextCase(c);
}

// Rows of deleted lines at the end of the text become blank rows with the border.
TEST(Delete, BlanksRowsAtTheEnd) {
    testing::DriveTree tree;
    tree.write("a.hv", testing::dosText({"l1", "l2", "l3", "l4", "l5"}));
    const testing::Screen s = tree.run("pcwen", {"a.hv"}, ":3,$d<Enter>");
    EXPECT_EQ(s.rows[1], testing::currentMarker + " l2") << s.dump();
    for (int r = 2; r < 21; ++r) EXPECT_EQ(s.rows[r], "\u2588") << s.dump();
}

// A delete above a window scrolled down the text takes the window to the line after the range,
// on the top row, instead of recentring it.
TEST(Delete, AboveAScrolledWindow) {
    std::vector<std::string> forty;
    for (int i = 1; i <= 40; ++i) forty.push_back("l" + std::to_string(i));
    struct Case {
        const char* keys;
        const char* topRow;
    };
    const Case cases[] = {{":30<Enter>:2,3d<Enter>", " l4"}, {":30<Enter>:8,12d<Enter>", " l13"}};
    for (const Case& c : cases) {
        testing::DriveTree tree;
        tree.write("a.hv", testing::dosText(forty));
        const testing::Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_EQ(s.rows[0], testing::currentMarker + c.topRow) << c.keys << "\n" << s.dump();
        EXPECT_EQ(s.cursorRow, 0) << c.keys;
    }
}

}  // namespace
}  // namespace editor
