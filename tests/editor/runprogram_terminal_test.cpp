// "C" and "R" in a real terminal (tmux, an 80x25 pane) with the real driver, passes and
// launcher, for pcwen and tiwen: the program's output is on the terminal while the environment
// waits for the key, the key brings the text back; a run-time error shows the process table and
// the message with its line, and the line is marked afterwards. Skipped without tmux.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editorpane.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

using testing::haveTmux;
using testing::Pane;
using testing::restored;

const fs::path includes = fs::path(HV_SOURCE_DIR) / "dist" / "disk2" / "hvincl";

// Ten lines, the count the test waits for. Width 3 prints 42 as " 42", hence "HELLO 42" on the
// screen.
const char* const hello =
    "include '%io'\r\n"
    "var hello : module\r\n"
    "    imports (putString, putInt, newLine);\r\n"
    "    initially\r\n"
    "    begin\r\n"
    "        putString('HELLO');\r\n"
    "        putInt(6 * 7, 3);\r\n"
    "        newLine;\r\n"
    "    end;\r\n"
    "end hello;\r\n";

const char* const faulty =
    "include '%io'\r\n"
    "var counting : module\r\n"
    "    imports (putInt);\r\n"
    "    var a : array 1 .. 3 of signedint;\r\n"
    "    process count\r\n"
    "    begin\r\n"
    "        var i : signedint := 1;\r\n"
    "        loop\r\n"
    "            a(i) := i;\r\n"
    "            i := i + 1;\r\n"
    "        end loop;\r\n"
    "    end count;\r\n"
    "end counting;\r\n";

// The parameter is the name of the program to run, and each test has a drive tree of its own.
class RunProgramTerminal : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and the test body is then not run.
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
        const fs::path target = fs::path(tree.root()) / "drives" / "c" / "varisk" / "hvincl";
        fs::create_directories(target);
        for (const fs::directory_entry& entry : fs::directory_iterator(includes))
            fs::copy_file(entry.path(), target / entry.path().filename());
        // Gives io4 a second copy under the name both programs include. copy_file throws if the
        // target exists, so the loop above must not have copied a file called io.
        fs::copy_file(includes / "io4", target / "io");
        tree.write("hello.hv", hello);
        tree.write("count.hv", faulty);
    }
    std::string command(const std::string& arguments) {
        return testing::paneCommand(tree, GetParam(), arguments);
    }
    // The predicate captures row and text by value because it outlives this call.
    static auto rowIs(int row, std::string text) {
        return [row, text](const std::vector<std::string>& r) { return r[row] == text; };
    }
    // For row 22, where other text may stand to the left of the notice.
    static auto rowEndsWith(int row, std::string text) {
        return [row, text](const std::vector<std::string>& r) { return r[row].ends_with(text); };
    }
    testing::DriveTree tree;
};

TEST_P(RunProgramTerminal, OutputOnTheTerminalThenTheTextAgain) {
    Pane pane(command("hello.hv"), tree.work());
    // Each key is sent only after the screen shows that the step before it has finished.
    ASSERT_TRUE(pane.waitForText("hello.hv : 10 lines")) << pane.text();
    pane.keys({"C"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "Done"))) << pane.text();
    pane.keys({"R"});
    ASSERT_TRUE(pane.waitForText("[Hit return to continue]")) << pane.text();
    EXPECT_NE(pane.text().find("HELLO 42"), std::string::npos) << pane.text();
    pane.keys({"Enter"});
    // Waiting for the first line with its marker proves the redraw, so the check below that the
    // output is gone cannot pass too early.
    ASSERT_TRUE(pane.waitFor(rowIs(0, "\u25BA include '%io'"))) << pane.text();
    EXPECT_EQ(pane.text().find("HELLO 42"), std::string::npos) << "redrawn";
    pane.keys({"q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

TEST_P(RunProgramTerminal, RunTimeErrorShowsTheProcessTableAndItsLine) {
    Pane pane(command("count.hv"), tree.work());
    ASSERT_TRUE(pane.waitForText("count.hv : 13 lines")) << pane.text();
    pane.keys({"C"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "Done"))) << pane.text();
    pane.keys({"R"});
    ASSERT_TRUE(pane.waitForText("[Hit return to continue]")) << pane.text();
    // One snapshot, so that the three checks judge the same screen.
    const std::string shown = pane.text();
    EXPECT_NE(shown.find("process"), std::string::npos) << shown;
    EXPECT_NE(shown.find("count"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Line 9 : subscript out of range"), std::string::npos) << shown;
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.waitFor(rowIs(23, "subscript out of range"))) << pane.text();
    EXPECT_TRUE(pane.rows()[8].starts_with("E ")) << pane.text();
    pane.keys({"q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

// Runs both tests once for each program, four runs in all.
INSTANTIATE_TEST_SUITE_P(Builds, RunProgramTerminal, ::testing::Values("pcwen", "tiwen"));

}  // namespace
}  // namespace editor
