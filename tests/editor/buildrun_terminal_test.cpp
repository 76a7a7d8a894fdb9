// The build and run commands of pcwen and tiwen in a real terminal: tmux runs them in an 80x25
// pane with the real stand-ins (hvc.com, hvp.com), the real passes and launcher, or small
// scripts in place of the outside programs; keys are sent to it and the pane is read back at
// each step; at the end the terminal must be left as it was found. Skipped when tmux is not
// installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "counterprogram.h"
#include "editorpane.h"
#include "tests/support/includes.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

using testing::counterProgram;
using testing::haveTmux;
using testing::Pane;
using testing::restored;
using testing::rowEndsWith;
using testing::rowIs;

// Programs that run: one that writes a line, one with a run-time error on line 9.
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

// A program that never ends, once it has said that it runs.
const char* const endless =
    "include '%io'\r\n"
    "var forever : module\r\n"
    "    imports (putString, putInt, newLine);\r\n"
    "    process spin\r\n"
    "    begin\r\n"
    "        putString('SPINNING');\r\n"
    "        putInt(6 * 7, 3);\r\n"
    "        newLine;\r\n"
    "        loop\r\n"
    "        end loop;\r\n"
    "    end spin;\r\n"
    "end forever;\r\n";

class BuildRunTerminal : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
        tree.write("counter.hv", counterProgram);
    }
    void installIncludes() {
        includes::install(fs::path(tree.root()) / "drives" / "c" / "varisk" / "hvincl");
    }
    std::string command(const std::string& arguments) {
        return testing::paneCommand(tree, GetParam(), arguments);
    }
    // A pane on the program `text`, kept as `name`, loaded ("NAME : N lines") and compiled.
    std::unique_ptr<Pane> compiled(const std::string& name, const char* text,
                                   const std::string& loaded) {
        installIncludes();
        tree.write(name, text);
        auto pane = std::make_unique<Pane>(command(name), tree.work());
        EXPECT_TRUE(pane->waitForText(loaded)) << pane->text();
        pane->keys({"C"});
        EXPECT_TRUE(pane->waitFor(rowEndsWith(22, "Done"))) << pane->text();
        return pane;
    }
    // "q", and the terminal as it was found.
    void quit(Pane& pane) {
        pane.keys({"q"});
        ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
        EXPECT_TRUE(restored(pane.text())) << pane.text();
    }
    testing::DriveTree tree;
};

TEST_P(BuildRunTerminal, CompileAndStepToTheError) {
    Pane pane(command("counter.hv"), tree.work());
    ASSERT_TRUE(pane.waitForText("counter.hv : 15 lines")) << pane.text();
    pane.keys({"C"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "1 error detected (serious)"))) << pane.text();
    EXPECT_EQ(pane.rows()[23], "Syntax error at \";\"");
    EXPECT_EQ(pane.rows()[11], "E " + std::string(12, ' ') + "total := total + ;") << pane.text();

    pane.keys({":1", "Enter"});
    ASSERT_TRUE(pane.waitFor(rowIs(0, "\u25BA { A counter that stops at its limit. }")))
        << pane.text();
    pane.keys({"E"});
    ASSERT_TRUE(pane.waitFor(rowIs(23, "Syntax error at \";\""))) << pane.text();
    pane.keys({"N"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "?no more errors"))) << pane.text();

    pane.keys({"q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

// The notice is on the terminal while the child runs, not only after it: the stand-in for the
// compiler driver waits until the test has seen "Wait".
TEST_P(BuildRunTerminal, WaitShowsWhileTheCompilerRuns) {
    const std::string go = tree.root() + "/go";
    tree.write("hvc.com", "#!/bin/sh\nwhile [ ! -e " + go + " ]; do sleep 0.05; done\nexit 0\n");
    fs::permissions(tree.path("hvc.com"), fs::perms::owner_all);

    Pane pane(command("counter.hv"), tree.work());
    ASSERT_TRUE(pane.waitForText("counter.hv : 15 lines")) << pane.text();
    pane.keys({"C"});
    EXPECT_TRUE(pane.waitFor(rowEndsWith(22, "Wait"))) << pane.text();
    std::ofstream(go).put('\n');
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "Done"))) << pane.text();
    pane.keys({"q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

TEST_P(BuildRunTerminal, RunHandsTheScreenOver) {
    // Scripts stand in for the compiler driver (it leaves a work program) and the launcher.
    const std::string program = tree.root() + "/drives/c/varisk/tmp/wn000.exe";
    tree.write("hvc.com", "#!/bin/sh\nprintf '#!/bin/sh\\n' > " + program + "; chmod +x " +
                              program + "\nexit 0\n");
    tree.write("goexec.com",
               "#!/bin/sh\necho PROGRAM SAYS HELLO\n"
               "printf '%s\\n' 'Line 3 of c:\\varisk\\tmp\\wn000.hv: Range error' >&2\nexit 1\n");
    for (const char* name : {"hvc.com", "goexec.com"})
        fs::permissions(tree.path(name), fs::perms::owner_all);

    Pane pane(command("counter.hv"), tree.work());
    ASSERT_TRUE(pane.waitForText("counter.hv : 15 lines")) << pane.text();
    pane.keys({"C"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "Done"))) << pane.text();
    pane.keys({"R"});
    ASSERT_TRUE(pane.waitForText("[Hit return to continue]")) << pane.text();
    const std::string shown = pane.text();
    const auto output = shown.find("PROGRAM SAYS HELLO");
    ASSERT_NE(output, std::string::npos) << shown;
    EXPECT_NE(shown.find("Line 3 : Range error"), std::string::npos) << shown;

    pane.keys({"Enter"});
    ASSERT_TRUE(pane.waitFor(rowIs(23, "Range error"))) << pane.text();
    EXPECT_EQ(pane.text().find("PROGRAM SAYS HELLO"), std::string::npos) << "redrawn";
    EXPECT_EQ(pane.rows()[2], "E") << "the message marker on line 3";

    pane.keys({"q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

// With the real stand-ins: compile, step to the error, fix it with a substitute, reformat,
// write the file.
TEST_P(BuildRunTerminal, CompileFixReformatWrite) {
    Pane pane(command("counter.hv"), tree.work());
    ASSERT_TRUE(pane.waitForText("counter.hv : 15 lines")) << pane.text();
    pane.keys({"C"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "1 error detected (serious)"))) << pane.text();
    pane.keys({":1", "Enter"});
    ASSERT_TRUE(pane.waitFor(rowIs(0, "\u25BA { A counter that stops at its limit. }")));
    pane.keys({"E"});
    ASSERT_TRUE(pane.waitFor(rowIs(23, "Syntax error at \";\""))) << pane.text();

    pane.keys({":s/+ ;/+ 1;/", "Enter"});
    ASSERT_TRUE(pane.waitFor([](const auto& r) { return r[11].ends_with("total := total + 1;"); }))
        << pane.text();

    pane.keys({"P"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "Done"))) << pane.text();
    pane.keys({":w", "Enter"});
    ASSERT_TRUE(pane.waitForText("counter.hv : ")) << pane.text();
    pane.keys({"q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
    const std::string written = tree.read("counter.hv");
    EXPECT_NE(written.find("total := total + 1;"), std::string::npos) << written;
    EXPECT_EQ(written.find("+ ;"), std::string::npos) << written;
}

TEST_P(BuildRunTerminal, OutputOnTheTerminalThenTheTextAgain) {
    const auto pane = compiled("hello.hv", hello, "hello.hv : 10 lines");
    pane->keys({"R"});
    ASSERT_TRUE(pane->waitForText("[Hit return to continue]")) << pane->text();
    EXPECT_NE(pane->text().find("HELLO 42"), std::string::npos) << pane->text();
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->waitFor(rowIs(0, "\u25BA include '%io'"))) << pane->text();
    EXPECT_EQ(pane->text().find("HELLO 42"), std::string::npos) << "redrawn";
    quit(*pane);
}

TEST_P(BuildRunTerminal, RunTimeErrorShowsTheProcessTableAndItsLine) {
    const auto pane = compiled("count.hv", faulty, "count.hv : 13 lines");
    pane->keys({"R"});
    ASSERT_TRUE(pane->waitForText("[Hit return to continue]")) << pane->text();
    const std::string shown = pane->text();
    EXPECT_NE(shown.find("process"), std::string::npos) << shown;
    EXPECT_NE(shown.find("count"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Line 9 : subscript out of range"), std::string::npos) << shown;
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->waitFor(rowIs(23, "subscript out of range"))) << pane->text();
    EXPECT_TRUE(pane->rows()[8].starts_with("E ")) << pane->text();
    quit(*pane);
}

// Ctrl-C stops the program, which writes its process table; the environment goes on.
TEST_P(BuildRunTerminal, CtrlCStopsAProgramThatNeverEnds) {
    const auto pane = compiled("spin.hv", endless, "spin.hv : 12 lines");
    pane->keys({"R"});
    ASSERT_TRUE(pane->waitForText("SPINNING 42")) << "the program runs: " << pane->text();
    pane->keys({"C-c"});
    ASSERT_TRUE(pane->waitForText("[Hit return to continue]")) << pane->text();
    EXPECT_NE(pane->text().find("process"), std::string::npos) << pane->text();
    EXPECT_NE(pane->text().find("spin"), std::string::npos) << pane->text();
    pane->keys({"Enter"});
    ASSERT_TRUE(pane->waitFor(rowIs(0, "\u25BA include '%io'"))) << pane->text();
    quit(*pane);
}

INSTANTIATE_TEST_SUITE_P(Builds, BuildRunTerminal, ::testing::Values("pcwen", "tiwen"));

}  // namespace
}  // namespace editor
