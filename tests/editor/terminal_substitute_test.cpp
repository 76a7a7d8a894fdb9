// pcwen and tiwen in a real terminal (tmux): a substitute on one line, a global substitute over
// the whole text, and a substitute that finds nothing, each read back from the pane; then the
// text written and the terminal restored. Skipped when tmux is not installed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "editorpane.h"

namespace editor {
namespace {

using testing::Pane;

const std::string current = "\u25BA ";
const std::string border = "\u2588 ";

bool endsWith(const std::string& row, const std::string& tail) {
    return row.size() >= tail.size() &&
           row.compare(row.size() - tail.size(), tail.size(), tail) == 0;
}

class RealTerminalSubstitute : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!testing::haveTmux()) GTEST_SKIP() << "tmux is not installed";
        std::ofstream out(tree.path("b.hv"), std::ios::binary);
        for (int i = 1; i <= 5; ++i) out << "line " << i << " banana\r\n";
    }
    std::string command(const std::string& program) {
        return testing::paneCommand(tree, program, "b.hv");
    }
    testing::DriveTree tree;
};

TEST_P(RealTerminalSubstitute, SubstitutesAndShowsTheLines) {
    Pane pane(command(GetParam()), tree.work());
    ASSERT_TRUE(pane.waitForText("b.hv : 5 lines")) << pane.text();

    pane.keys({":3s/a/o/g", "Enter"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return r[2] == current + "line 3 bonono" && r[1] == border + "line 2 banana" &&
               r[0] == border + "line 1 banana";
    })) << pane.text();

    pane.keys({":g/an/s/an/AN/", "Enter"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return r[0] == border + "line 1 bANana" && r[2] == border + "line 3 bonono" &&
               r[4] == current + "line 5 bANana";
    })) << pane.text();

    pane.keys({":1s/zz/y/", "Enter"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return endsWith(r[22], " ?not found") && r[0] == current + "line 1 bANana" &&
               r[4] == border + "line 5 bANana";
    })) << pane.text();

    pane.keys({":w", "Enter"});
    ASSERT_TRUE(pane.waitForText("b.hv : 5 lines")) << pane.text();
    pane.keys({"Q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    const std::string shown = pane.text();
    EXPECT_NE(shown.find("EXITED 0"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" icanon"), std::string::npos) << shown;
    EXPECT_EQ(tree.read("b.hv"),
              "line 1 bANana\r\nline 2 bANana\r\nline 3 bonono\r\nline 4 bANana\r\n"
              "line 5 bANana\r\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, RealTerminalSubstitute, ::testing::Values("pcwen", "tiwen"));

}  // namespace
}  // namespace editor
