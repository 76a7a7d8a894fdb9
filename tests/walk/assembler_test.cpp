// The assembler: the laid-out words of choices (through the disassembly), and faults in table
// sources reported as "file:line: message" with a failing exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/walk/layoutTable.h"
#include "walk/disasm.h"

namespace walktest {
namespace {

// The listing gives each operand and the index it leads to, and the two can be checked by hand.
// InputChoice has its operand 9 at index 1, so its table is at 1 + 9 = 10. Three pairs take 1 + 2
// * 3 = 7 words, so the default path starts at 17. The JumpBack there has its operand at 20, and
// 20 - 18 = 2 is the first alternative. Values 6 and 7 share the one alternative at 6.
TEST(Layout, ChoicesWithoutOtherwiseAndResultRule) {
    // Without otherwise, an input choice defaults to Input of its first value and a JumpBack to
    // the first alternative, a result choice to EndChoice; every alternative jumps past the
    // default path; a result rule ends with Return and EndChoiceRule.
    EXPECT_EQ(walk::disassemble(layoutTable),
              "rule Main\n"
              "0000  InputChoice 9  ; table at 10\n"
              "0002  Emit 1\n"
              "0004  JumpForward 16  ; to 21\n"
              "0006  Emit 2\n"
              "0008  JumpForward 12  ; to 21\n"
              "0010  table 3\n"
              "0011    5 -> 2\n"
              "0013    6 -> 6\n"
              "0015    7 -> 6\n"
              "0017  Input 5\n"
              "0019  JumpBack 18  ; to 2\n"
              "0021  Call 34 Test\n"
              "0023  Choice 5  ; table at 29\n"
              "0025  Emit 3\n"
              "0027  JumpForward 5  ; to 33\n"
              "0029  table 1\n"
              "0030    0 -> 25\n"
              "0032  EndChoice\n"
              "0033  Return\n"
              "rule Test\n"
              "0034  SetResult 0\n"
              "0036  Return\n"
              "0037  EndChoiceRule\n");
    // The same, as words: operands relative to their own index, Call absolute.
    const std::vector<walk::Word> words(layoutTable.words.begin(), layoutTable.words.begin() + 12);
    // The slice ends inside the choice table: 3 is its pair count and 5 the first value tested.
    EXPECT_EQ(words, (std::vector<walk::Word>{7, 9, 8, 1, 4, 16, 8, 2, 4, 12, 3, 5}));
    // A pair's second word is the distance back from its own index to the alternative: 12 - 10 =
    // 2.
    EXPECT_EQ(layoutTable.words[12], 12 - 2);
    EXPECT_EQ(layoutTable.words[22], 34);
}

// gtest builds a new fixture for each test, so every test starts with an empty directory and
// leaves none behind.
class AssemblerErrors : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("walkasm_test_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before walkasm reads it. An existing file of that name is replaced.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // Runs walkasm with the arguments; returns its standard error, sets *status.
    std::string run(const std::string& args, int* status) {
        const std::string err = (dir / "stderr").string();
        // The shell splits `args` into arguments. `2>` empties the file first, so the result holds
        // this run's messages alone.
        const std::string cmd = std::string(HV_BIN_DIR) + "/walkasm " + args + " 2>" + err;
        *status = std::system(cmd.c_str());
        std::ifstream in(err);
        std::stringstream s;
        // If nothing was reported, this inserts nothing and the result is an empty string.
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(AssemblerErrors, ReportFileAndLine) {
    struct Bad {
        const char* source;
        // Counted from 1. For an unclosed loop it is the line that opens it, not the end of the
        // source.
        int line;
        const char* message;
    };
    const Bad cases[] = {
        {"rule A\n  foo\nend\n", 2, "unknown rule or operation 'foo'"},
        {"rule A\n  emit Nope\nend\n", 2, "unknown name 'Nope'"},
        {"rule A\n  in \"x\"\nend\n", 2, "unknown name \"x\""},
        {"rule A\n  exit\nend\n", 2, "'exit' outside a loop"},
        {"rule A\n\n  loop\n    emit 1\n", 3, "missing 'end' of loop"},
        {"rule A\n  choose input\n    otherwise\n  end\nend\n", 2,
         "a choice needs at least one 'when'"},
        {"rule A\n  choose input\n    otherwise\n    when 1\n  end\nend\n", 4,
         "'when' after 'otherwise'"},
        {"rule A\n  choose sideways\n    when 1\n  end\nend\n", 2,
         "expected 'input' or 'result' after 'choose'"},
        {"names N\n  X = 1\n  X = 2\nend\nrule A\nend\n", 3, "'X' defined twice in N"},
        {"names A\n  X\nend\nnames B\n  X\nend\nrule R\n  emit X\nend\n", 8,
         "ambiguous name 'X': A.X, B.X"},
        {"rule A\nend\nrule A\nend\n", 3, "rule 'A' defined twice"},
        {"ops O\n  Bad = 3\nend\nrule A\nend\n", 2, "must be numbered 14 or above"},
        {"names N\n  X\nend\nrule A\n  op X\nend\n", 5, "'X' is not an operation"},
        {"rule A\n  emit 70000\nend\n", 2, "out of range"},
        {"rule A\n  emit 1 2\nend\n", 2, "unexpected '2'"},
        {"rule A\n  emit @\nend\n", 2, "unexpected character '@'"},
        {"names N\n  new = 1\nend\n", 2, "'new' is a C++ keyword"},
        {"names N\n  X\nend\n", 1, "no rules"},
        {"rule A\n  emit 1\n  word 4 40\nend\n", 3, "table program fault at index 2: jump past"},
    };
    for (const Bad& b : cases) {
        const std::string src = file("bad.walk", b.source);
        int status = 0;
        const std::string err = run("list " + src, &status);
        // A walkasm that could not be started would also give a nonzero status, so the checks on
        // the message are needed too.
        EXPECT_NE(status, 0) << b.source;
        EXPECT_EQ(err.rfind(src + ":" + std::to_string(b.line) + ": ", 0), 0u) << b.source << "\n"
                                                                               << err;
        EXPECT_NE(err.find(b.message), std::string::npos) << b.source << "\n" << err;
    }
}

TEST_F(AssemblerErrors, NamesFileFaultNamesThatFile) {
    const std::string names = file("bad.names", "names T\n  A\n  rule\nend\n");
    const std::string src = file("good.walk", "rule A\n  emit 1\nend\n");
    const std::string out = (dir / "t").string();
    int status = 0;
    const std::string err = run("table " + src + " --names " + names + " --name t --header " + out +
                                    ".h --source " + out + ".cpp",
                                &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(err.rfind(names + ":3: ", 0), 0u) << err;
    EXPECT_FALSE(std::filesystem::exists(out + ".h")) << "nothing is written for a faulty source";
}

}  // namespace
}  // namespace walktest
