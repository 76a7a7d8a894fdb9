// pcwen and tiwen in a real terminal: tmux runs them in an 80x25 pane, keys are sent to it and
// the pane is read back. Start-up, movement, scrolling at the window's edge, Alt-C, quitting
// with the terminal restored, and the terminal handed to a child program and taken back.
// Skipped when tmux is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editorpane.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing::haveTmux;
using testing::Pane;
using testing::restored;

class RealTerminal : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
        std::ofstream out(tree.path("b.hv"));
        for (int i = 1; i <= 60; ++i) out << "line " << i << "\r\n";
    }
    std::string command(const std::string& program) {
        return testing::paneCommand(tree, program, "b.hv");
    }
    testing::DriveTree tree;
};

TEST_P(RealTerminal, StartMoveScrollColoursQuit) {
    Pane pane(command(GetParam()), tree.work());
    ASSERT_TRUE(pane.waitForText("b.hv : 60 lines")) << pane.text();
    EXPECT_EQ(pane.rows()[0], "\u25BA line 1");
    EXPECT_EQ(pane.rows()[20], "\u2588 line 21");

    pane.keysOneByOne({"Down", "Down"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) { return r[2] == "\u25BA line 3"; })) << pane.text();

    // One line past the bottom row: the window scrolls by one.
    pane.keys({":21", "Enter"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) { return r[20] == "\u25BA line 21"; }));
    pane.keysOneByOne({"Down"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return r[0] == "\u2588 line 2" && r[20] == "\u25BA line 22";
    })) << pane.text();

    pane.keys({":$", "Enter"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return r[9] == "\u25BA line 60" && r[10] == "\u2588";
    })) << pane.text();

    // Four schemes on, scheme 0: the plain characters.
    pane.keysOneByOne({"M-c", "M-c", "M-c", "M-c"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return r[9] == "> line 60" && r[0] == "| line 51" && r[21] == std::string(79, '-');
    })) << pane.text();

    pane.keys({"Q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

TEST_P(RealTerminal, QuitCommandRunsChildrenAndRestores) {
    Pane pane(command(GetParam()), tree.work());
    ASSERT_TRUE(pane.waitForText("b.hv : 60 lines")) << pane.text();
    // A program file beside the source: "e" and "q" start rm and cp (when they are built).
    std::ofstream(tree.path("b.exe")) << "program";
    pane.keys({":e b.hv", "Enter"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) { return r[0] == "\u25BA line 1"; }));
    pane.keys({"q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

INSTANTIATE_TEST_SUITE_P(Builds, RealTerminal, ::testing::Values("pcwen", "tiwen"));

// The pane command that runs the console-child driver around the shell script `script`, kept
// in the tree as the child program `name`.com.
std::string childDriverCommand(const testing::DriveTree& tree, const std::string& name,
                               const std::string& script) {
    std::ofstream(tree.path(name + ".com")) << "#!/bin/sh\n" << script;
    fs::permissions(tree.path(name + ".com"), fs::perms::owner_all);
    const std::string driver = testing::binDirectory() + "/../tests/editor_consolechild";
    return "env HVDRIVES=" + tree.root() + "/drives TERM=xterm-256color " + driver + " " + name +
           "; echo EXITED $?; stty -a; echo STTY-DONE; sleep 60";
}

TEST(RealTerminalChild, ChildOutputStaysUntilReturn) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    testing::DriveTree tree;
    Pane pane(childDriverCommand(tree, "say", "echo CHILD WROTE THIS\n"), tree.work());
    ASSERT_TRUE(pane.waitForText("before the child")) << pane.text();
    pane.keys({"x"});
    ASSERT_TRUE(pane.waitForText("[Hit return to continue]")) << pane.text();
    const std::string shown = pane.text();
    const auto output = shown.find("CHILD WROTE THIS");
    ASSERT_NE(output, std::string::npos) << shown;
    EXPECT_GT(shown.find("[Hit return to continue]"), output) << "the prompt follows the output";

    pane.keys({"Enter"});
    ASSERT_TRUE(pane.waitForText("child status 0")) << pane.text();
    EXPECT_EQ(pane.text().find("CHILD WROTE THIS"), std::string::npos) << "the screen is redrawn";
    EXPECT_EQ(pane.rows()[21], [] {
        std::string s;
        for (int i = 0; i < 79; ++i) s += "\u2580";
        return s;
    }());
    pane.keys({"x"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

// Bracketed paste is off while a child has the terminal: what is pasted reaches the child as
// typed text, without the paste marks.
TEST(RealTerminalChild, PasteReachesAChildWithoutMarks) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    testing::DriveTree tree;
    Pane pane(childDriverCommand(tree, "ask",
                                 "echo ASKING\nread line\necho \"GOT[$line]\" | od -c | head -1\n"),
              tree.work());
    ASSERT_TRUE(pane.waitForText("before the child")) << pane.text();
    pane.keys({"x"});
    ASSERT_TRUE(pane.waitForText("ASKING")) << pane.text();
    pane.paste("ok\n");
    ASSERT_TRUE(pane.waitForText("[Hit return to continue]")) << pane.text();
    EXPECT_NE(pane.text().find("G   O   T   [   o   k   ]  \\n"), std::string::npos) << pane.text();
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.waitForText("child status 0")) << pane.text();
    pane.keys({"x"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

}  // namespace
}  // namespace editor
