// "C" and "R" end to end, headless, with the real compiler driver, passes and launcher: a
// program typed in the environment is compiled ("Done") and run, its output reaches the
// screen, and the key after the run brings the text back; a run-time error is attached to its
// line and the process table is shown; a ".k" program runs without goexec; the program kept
// beside its source at "q" runs from the shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless.h"
#include "tests/platform/dos/scratch.h"
#include "tests/support/childrun.h"
#include "tests/support/includes.h"

namespace editor {
namespace {

using testing::DriveTree;
using testing::Screen;
namespace fs = std::filesystem;

// The install directory's include files.
void installIncludes(const DriveTree& tree) {
    includes::install(fs::path(tree.root()) / "drives" / "c" / "varisk" / "hvincl");
}

// Keys that type the lines into an empty text (the editor keeps the indentation of the line
// before, so the lines are typed flush left).
std::string typed(const std::vector<std::string>& lines) {
    std::string keys = "a";
    for (std::size_t i = 0; i < lines.size(); ++i) keys += (i ? "<Enter>" : "") + lines[i];
    return keys + "<Esc>";
}

const std::vector<std::string> hello = {
    "include '%io'",
    "var hello : module",
    "imports (putString, putInt, newLine);",
    "initially",
    "begin",
    "putString('Hello from Halvern');",
    "putInt(6 * 7, 3);",
    "newLine;",
    "end;",
    "end hello;",
};

// Line 9 takes the fourth element of a three-element array.
const std::vector<std::string> faulty = {
    "include '%io'",
    "var counting : module",
    "imports (putInt);",
    "var a : array 1 .. 3 of signedint;",
    "process count",
    "begin",
    "var i : signedint := 1;",
    "loop",
    "a(i) := i;",
    "putInt(i, 2);",
    "i := i + 1;",
    "end loop;",
    "end count;",
    "end counting;",
};

class RunProgram : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { installIncludes(tree); }
    bool notice(const Screen& s, const std::string& text) { return s.rows[22].ends_with(text); }
    DriveTree tree;
};

TEST_P(RunProgram, TypedCompiledAndRun) {
    const std::string keys = typed(hello);
    const Screen compiled = tree.run(GetParam(), {"hello.hv"}, keys + "C");
    EXPECT_TRUE(notice(compiled, "Done")) << compiled.dump();

    const Screen running = tree.run(GetParam(), {"hello.hv"}, keys + "CR");
    EXPECT_EQ(running.output, "Hello from Halvern 42\n");
    EXPECT_NE(running.dump().find("[Hit return to continue]"), std::string::npos)
        << running.dump();

    const Screen back = tree.run(GetParam(), {"hello.hv"}, keys + "CR<Enter>");
    EXPECT_EQ(back.text(0), "include '%io'") << back.dump();
    EXPECT_EQ(back.text(9), "end hello;");
    EXPECT_EQ(back.rows[23], "") << "a clean run attaches nothing";
    EXPECT_EQ(back.errors, "");
}

TEST_P(RunProgram, RunTimeErrorOnItsLineWithTheProcessTable) {
    const std::string keys = typed(faulty) + "CR";
    const Screen atPrompt = tree.run(GetParam(), {"count.hv"}, keys);
    EXPECT_EQ(atPrompt.rows[23], "Line 9 : subscript out of range") << atPrompt.dump();
    // The program's output, then the process table copied to the screen.
    EXPECT_EQ(atPrompt.output.rfind(" 1 2 3process\tmaxmem\tused\n", 0), 0u) << atPrompt.output;
    EXPECT_NE(atPrompt.output.find("\ncount\t3000\t"), std::string::npos) << atPrompt.output;
    EXPECT_NE(atPrompt.output.find("\tterminated\t at line 9\trunning\n"), std::string::npos)
        << atPrompt.output;

    const Screen after = tree.run(GetParam(), {"count.hv"}, keys + "<Enter>");
    EXPECT_EQ(after.rows[23], "subscript out of range") << after.dump();
    EXPECT_EQ(after.text(after.cursorRow), "a(i) := i;");
    EXPECT_EQ(after.marker(after.cursorRow), "E");
    const Screen next = tree.run(GetParam(), {"count.hv"}, keys + "<Enter>:1<Enter>EE");
    EXPECT_TRUE(notice(next, "?no more errors")) << "one message: " << next.dump();
}

TEST_P(RunProgram, KProgramRunsWithoutGoexec) {
    // goexec.com in the work directory would be found first by the run line through goexec.
    tree.write("goexec.com", "#!/bin/sh\necho 'not this one'\n");
    fs::permissions(tree.path("goexec.com"), fs::perms::owner_all);
    const Screen s = tree.run(GetParam(), {"hello.k"}, typed(hello) + "CR");
    EXPECT_EQ(s.output, "Hello from Halvern 42\n") << s.dump();
}

TEST_P(RunProgram, ProgramKeptBesideItsSourceRunsFromTheShell) {
    const Screen s = tree.run(GetParam(), {"hello.hv"}, typed(hello) + "C:w<Enter>q");
    ASSERT_EQ(s.status, 0) << s.dump();
    ASSERT_TRUE(tree.exists("hello.exe"));
    const std::string out = tree.root() + "/out";
    // Its first line starts goexec, found through PATH.
    scratch::Env path{"PATH", testing::binDirectory() + ":/usr/bin:/bin"};
    EXPECT_EQ(childrun::run({tree.path("hello.exe")}, {.output = out}), 0);
    EXPECT_EQ(tree.read("../out"), "Hello from Halvern 42\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, RunProgram, ::testing::Values("pcwen", "tiwen"));

}  // namespace
}  // namespace editor
