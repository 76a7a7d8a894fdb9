// Editing lines in a real terminal (tmux, 80x25) with both programs: a new line typed with
// overwrite and insert mode, and lines changed after moving between them with the arrows; the
// pane and the written file are read back. Skipped when tmux is not installed.
#include <gtest/gtest.h>

#include <string>

#include "editorpane.h"

namespace editor {
namespace {

using testing::haveTmux;
using testing::Pane;
using testing::restored;

const std::string currentMarker = "\u25BA";
const std::string border = "\u2588";

class RealTerminalEditing : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
        tree.write("b.hv", "alpha\r\nbeta\r\ngamma\r\n");
    }
    std::string command() { return testing::paneCommand(tree, GetParam(), "b.hv"); }
    // Writes the text and quits; the file as written.
    std::string writeAndQuit(Pane& pane, const std::string& report = "b.hv : 4 lines") {
        pane.keys({":w", "Enter"});
        EXPECT_TRUE(pane.waitFor([&](const auto& r) { return r[23] == report; })) << pane.text();
        pane.keys({"q"});
        EXPECT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
        EXPECT_TRUE(restored(pane.text())) << pane.text();
        return tree.read("b.hv");
    }
    testing::DriveTree tree;
};

TEST_P(RealTerminalEditing, NewLineTypedInInsertMode) {
    Pane pane(command(), tree.work());
    ASSERT_TRUE(pane.waitForText("b.hv : 3 lines")) << pane.text();
    // A new line after line 1: "wrld", back to column 2, Ins, "o": "world".
    pane.keysOneByOne({"a", "w", "r", "l", "d", "F1", "Right", "IC", "o"});
    ASSERT_TRUE(pane.waitFor([](const auto& r) { return r[1] == currentMarker + " world"; }))
        << pane.text();
    // Backspace takes back the inserted "o" only, then moves left.
    pane.keysOneByOne({"BSpace", "BSpace", "X", "Escape"});
    ASSERT_TRUE(pane.waitFor([](const auto& r) {
        return r[0] == border + " alpha" && r[1] == currentMarker + " Xrld" &&
               r[2] == border + " beta" && r[3] == border + " gamma";
    })) << pane.text();
    EXPECT_EQ(writeAndQuit(pane), "alpha\r\nXrld\r\nbeta\r\ngamma\r\n");
}

TEST_P(RealTerminalEditing, LinesChangedWithTheArrows) {
    Pane pane(command(), tree.work());
    ASSERT_TRUE(pane.waitForText("b.hv : 3 lines")) << pane.text();
    // Right arrow changes line 1; down to line 2 in the same column, then up again; Enter on
    // line 3 opens a line after it.
    pane.keysOneByOne({"Right", "Down", "Right", "Right", "X", "Up", "Y", "Down", "Down", "F4"});
    pane.keysOneByOne({"Enter", "e", "n", "d"});
    ASSERT_TRUE(pane.waitFor([](const auto& r) {
        return r[0] == border + " alpYa" && r[1] == border + " beXa" && r[2] == border + " gamma" &&
               r[3] == currentMarker + " end";
    })) << pane.text();
    pane.keysOneByOne({"Escape"});
    EXPECT_EQ(writeAndQuit(pane), "alpYa\r\nbeXa\r\ngamma\r\nend\r\n");
}

// Pasted lines keep their own blanks: no automatic indentation is added to them. The
// terminal is left without bracketed paste: a paste into the shell afterwards has no marks.
TEST_P(RealTerminalEditing, PastedLinesAreNotIndented) {
    Pane pane(command(), tree.work());
    ASSERT_TRUE(pane.waitForText("b.hv : 3 lines")) << pane.text();
    pane.keysOneByOne({"a"});
    pane.paste("    one()\n    two()\n");
    pane.keysOneByOne({"x", "Escape"});
    ASSERT_TRUE(pane.waitFor([](const auto& r) {
        return r[1] == border + "     one()" && r[2] == border + "     two()" &&
               r[3] == currentMarker + "     x";
    })) << pane.text();
    EXPECT_EQ(writeAndQuit(pane, "b.hv : 6 lines"),
              "alpha\r\n    one()\r\n    two()\r\n    x\r\nbeta\r\ngamma\r\n");
    pane.paste("after");
    ASSERT_TRUE(pane.waitForText("after")) << pane.text();
    EXPECT_EQ(pane.text().find("200~"), std::string::npos) << pane.text();
}

INSTANTIATE_TEST_SUITE_P(Builds, RealTerminalEditing, ::testing::Values("pcwen", "tiwen"));

}  // namespace
}  // namespace editor
