// The faultmsg program as a whole process: standard input to standard output (text files:
// carriage returns dropped on reading, written before each line feed, Ctrl-Z ends the input),
// the identifier file from the first argument, and the failure line and exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/faultmsg/scratch.h"

namespace {

using faultmsg_test::ScratchDir;
using faultmsg_test::visible;

std::string binDir() {
    const char* dir = std::getenv("HV_BIN_DIR");
    return dir != nullptr && *dir != '\0' ? dir : HV_BIN_DIR;
}

struct Outcome {
    int status;
    std::string output;
    std::string error;
};

// Runs faultmsg ARGUMENTS in a scratch directory holding the identifier file "ids"; standard
// error goes to its own file, or with `together` after standard output into the same one.
Outcome runFaultmsg(const std::string& arguments, const std::string& input, bool together = false) {
    ScratchDir dir;
    dir.write("ids", "alpha\r\nbeta\r\n\r\ncount\r\n");
    dir.write("in", input);
    const std::string command = "cd '" + dir.file("") + "' && '" + binDir() + "/faultmsg' " +
                                arguments + (together ? " <in >out 2>&1" : " <in >out 2>err");
    const int raw = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = dir.read("out");
    if (!together) run.error = dir.read("err");
    return run;
}

TEST(FaultmsgProgram, ExpandsTheCodedStream) {
    const Outcome run =
        runFaultmsg("ids further arguments",
                    "Line 7 of prog.hv: #36 3\r\nLine 8 of prog.hv: #12x\n#31\n 2 #165\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.output,
              "Line 7 of prog.hv: Symbol \"count\" has not been declared\r\n"
              "Line 8 of prog.hv: Assignment target is readonlyx\r\n"
              "Symbol \"\" was not imported Unknown semantic error 165\r\n");
}

TEST(FaultmsgProgram, EndsAtTheEndOfInputOrCtrlZ) {
    const struct {
        std::string input, output;
    } cases[] = {
        {"", ""},
        {"#10", "(Warning) Bound variables may overlap"},
        {"no codes\x1a#", "no codes"},
    };
    for (const auto& c : cases) {
        const Outcome run = runFaultmsg("ids", c.input);
        EXPECT_EQ(run.status, 0) << "input: " << visible(c.input);
        EXPECT_EQ(run.error, "") << "input: " << visible(c.input);
        EXPECT_EQ(run.output, c.output) << "input: " << visible(c.input);
    }
}

TEST(FaultmsgProgram, FailuresWriteOneLineAndExitWithStatus1) {
    const std::string badInteger = "** I/O error on file stdinput: invalid integer input\n";
    const struct {
        std::string arguments, input, output, error;
    } cases[] = {
        {"ids", "Line 1 of a.hv: #", "Line 1 of a.hv: ", badInteger},
        {"ids", "#36 1\n#31 x\n", "Symbol \"beta\" has not been declared\r\n", badInteger},
        {"ids", "#abc", "", badInteger},
        {"nosuch.ids", "#12\n", "", "** I/O error on file nosuch.ids: unable to open file\n"},
        {"", "#12\n", "", "** I/O error on file (null): unable to open file\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = runFaultmsg(c.arguments, c.input);
        EXPECT_EQ(run.status, 1) << "arguments: " << c.arguments << " input: " << visible(c.input);
        EXPECT_EQ(run.error, c.error)
            << "arguments: " << c.arguments << " input: " << visible(c.input);
        EXPECT_EQ(run.output, c.output)
            << "arguments: " << c.arguments << " input: " << visible(c.input);
    }
}

TEST(FaultmsgProgram, FailureLineComesAfterWhatWasWritten) {
    const Outcome run = runFaultmsg("ids", "Line 1 of a.hv: #36 0\nLine 2 of a.hv: #", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "Line 1 of a.hv: Symbol \"alpha\" has not been declared\r\n"
              "Line 2 of a.hv: ** I/O error on file stdinput: invalid integer input\n");
}

}  // namespace
