// The console backend at a terminal smaller than 80x25, in a real terminal (a tmux pane): the
// notice says the size the terminal has and the size needed, other keys are not delivered, and
// q or Ctrl-C ends the program there with the terminal given back to the shell.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/platform/bios/demopane.h"

namespace {

using bios::test::demoCommand;
using tmuxtest::haveTmux;
using tmuxtest::Pane;
using tmuxtest::sttyWords;

TEST(ConsoleSmallTerminal, QOrCtrlCQuitsAtTheNoticeAndGivesTheTerminalBack) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    for (const char* quitKey : {"q", "C-c"}) {
        Pane pane(demoCommand("; echo EXIT $?.; stty -a; echo STTY-DONE; sleep 30"), "", 80, 24);
        ASSERT_TRUE(pane.waitForRow(0, "Terminal too small: 80x25 needed"))
            << quitKey << testing::PrintToString(pane.rows());
        std::vector<std::string> rows = pane.rows();
        EXPECT_EQ(rows[1], "This terminal is 80x24.") << testing::PrintToString(rows);
        EXPECT_EQ(rows[2], "Make it larger, or press q or Ctrl-C to quit.");
        EXPECT_EQ(rows[3], "");  // nothing typed yet, so nothing can be lost

        pane.keys({quitKey});
        ASSERT_TRUE(pane.waitForAnyRow("EXIT 1."))
            << quitKey << testing::PrintToString(pane.rows());
        EXPECT_TRUE(pane.waitForAnyRow("Terminal too small: 80x25 needed (this one is 80x24)"))
            << quitKey << testing::PrintToString(pane.rows());
        ASSERT_TRUE(pane.waitForAnyRow("STTY-DONE")) << testing::PrintToString(pane.rows());
        const std::set<std::string> modes = sttyWords(pane.rows());
        for (const char* mode : {"icanon", "isig", "echo", "icrnl"})
            EXPECT_TRUE(modes.count(mode))
                << quitKey << ": " << mode << " in " << testing::PrintToString(pane.rows());
    }
}

TEST(ConsoleSmallTerminal, OtherKeysWaitForALargerTerminal) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Pane pane(demoCommand("; echo EXIT $?.; sleep 30"), "", 70, 30);
    ASSERT_TRUE(pane.waitForRow(0, "Terminal too small: 80x25 needed"))
        << testing::PrintToString(pane.rows());
    EXPECT_EQ(pane.rows()[1], "This terminal is 70x30.");

    // Keys typed at the notice are not delivered: the first key the program sees is the one
    // typed once the screen is shown.
    pane.keys({"a"});
    pane.keys({"x"});
    pane.resize(80, 25);
    ASSERT_TRUE(pane.waitForRow(0, "Hello")) << testing::PrintToString(pane.rows());
    pane.keys({"b"});
    ASSERT_TRUE(pane.waitForRow(20, "after scroll")) << testing::PrintToString(pane.rows());
    EXPECT_EQ(pane.rows()[1], "key 3062") << testing::PrintToString(pane.rows());

    // Once keys have been delivered, the notice warns that quitting there writes nothing.
    pane.resize(80, 20);
    ASSERT_TRUE(pane.waitForRow(1, "This terminal is 80x20."))
        << testing::PrintToString(pane.rows());
    EXPECT_EQ(pane.rows()[3], "Quitting here writes nothing: changes not written are lost.");
    pane.keys({"q"});
    EXPECT_TRUE(pane.waitForAnyRow("EXIT 1.")) << testing::PrintToString(pane.rows());
}

}  // namespace
