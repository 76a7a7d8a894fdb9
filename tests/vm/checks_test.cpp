// Every run-time check: its diagnostic line names the line of the failing instruction, the
// process table follows in the form the environment reads back, and the run ends with status 1.
// A normal end writes nothing on the error stream.
#include "tests/support/vmasm.h"

#include <gtest/gtest.h>

namespace {

// A program that must stop with an error, and the diagnostic it must give. A program sets its line
// with @ ahead of the instruction meant to fail, so the number shows which instruction was blamed.
struct Case {
    const char* what;
    const char* program;
    const char* line;  // the first line on the error stream
};

const Case cases[] = {
    {"a nil pointer", R"(
routine main 0 0 4
@7
LOCAL 8
LOAD32
DEREF
RET
initially main)", "Line 7 of t.hv: nil pointer"},
    {"a freed pointer, kept in a copy", R"(
routine main 0 0 8
@2
LOCAL 8
NEW 6
LOCAL 12
LOADL 8
STOREL 12
LOCAL 8
FREE
@3
LOADL 12
DEREF
RET
initially main)", "Line 3 of t.hv: pointer to a freed element"},
    {"a case value with no label", R"(
routine main 0 0
@11
CASEFAIL
initially main)", "Line 11 of t.hv: case value has no label"},
    {"a function that reaches its end", R"(
routine f 0 1
@13
NORETURN
routine main 0 0
CALL f
DROP
RET
initially main)", "Line 13 of t.hv: function ends without return"},
    {"a failed assert", R"(
routine main 0 0
@4
PUSH 0
ASSERT
RET
initially main)", "Line 4 of t.hv: assertion failed"},
    {"endless recursion", R"(
routine down 1 0 20
@9
LOADL 0
ADDI 1
CALL down
RET
routine main 0 0
@2
PUSH 0
CALL down
RET
initially main)", "Line 9 of t.hv: process exceeds its memory requirement"},
    {"a process whose first frame does not fit", R"(
routine big 0 0 5000
@6
RET
process p big)", "Line 6 of t.hv: process exceeds its memory requirement"},
    {"an address outside the memory", R"(
routine main 0 0
@8
PUSH -4
LOAD32
RET
initially main)", "Line 8 of t.hv: address outside the program's memory"},
    {"a deadlock names where the first process waits", R"(
monitor m
routine holder 0 0 4
@20
ENTER m
@21
LOCAL 8
WAIT
RET
routine other 0 0
@30
ENTER m
RET
process a holder
process b other)", "Line 21 of t.hv: deadlock: every process waits"},
    {"a condition variable overwritten", R"(
monitor m
routine main 0 0 4
ENTER m
PUSH 12345
STOREL 8
@6
LOCAL 8
SIGNAL
RET
initially main)", "Line 6 of t.hv: not a condition variable"},
    {"wait outside a monitor", R"(
routine main 0 0 4
@5
LOCAL 8
WAIT
RET
initially main)", "Line 5 of t.hv: wait, signal or leave outside its monitor"},
    {"a signedint frame variable incremented past its range", R"(
routine main 0 0 4
LOCAL 8
PUSH 32767
STORE16
@3
LOCAL 8
LOCAL 8
LOAD16S
PUSH 1
ADD
CHECK -32768 32767
STORE16
RET
initially main)", "Line 3 of t.hv: value out of range"},
    {"a signedint frame variable incremented past 32 bits", R"(
routine main 0 0 4
LOCAL 8
PUSH 1
STORE16
@4
LOCAL 8
LOCAL 8
LOAD16S
PUSH 2147483647
ADD
CHECK -32768 32767
STORE16
RET
initially main)", "Line 4 of t.hv: integer overflow"},
    {"a sum with a signedint frame variable past 32 bits", R"(
routine main 0 0 4
LOCAL 8
PUSH 1
STORE16
@5
PUSH 2147483647
LOCAL 8
LOAD16S
ADD
DROP
RET
initially main)", "Line 5 of t.hv: integer overflow"},
    {"a sum stored in a signedint frame variable past its range", R"(
routine main 0 0 4
LOCAL 8
PUSH -32768
STORE16
@6
LOCAL 10
PUSH -1
LOCAL 8
LOAD16S
ADD
CHECK -32768 32767
STORE16
RET
initially main)", "Line 6 of t.hv: value out of range"},
    {"a byte element loaded above its array's bounds", R"(
global a 3
routine main 0 0
@7
GLOBAL a
PUSH 4
INDEX 1 3 1
LOAD8U
DROP
RET
initially main)", "Line 7 of t.hv: subscript out of range"},
    {"a longint element loaded below its array's bounds", R"(
global a 12
routine main 0 0
@8
GLOBAL a
PUSH 0
INDEX 1 3 4
LOAD32
DROP
RET
initially main)", "Line 8 of t.hv: subscript out of range"},
    {"an element of an array outside the memory", R"(
routine main 0 0
@9
PUSH -100
PUSH 2
INDEX 1 3 4
LOAD32
DROP
RET
initially main)", "Line 9 of t.hv: address outside the program's memory"},
    {"a byte constant stored outside the memory", R"(
routine main 0 0
@10
PUSH -4
PUSH 1
STORE8
RET
initially main)", "Line 10 of t.hv: address outside the program's memory"},
    {"an error in an included file names it", R"(
routine main 0 0
file %io
@12
PUSH 1
PUSH 0
DIV
RET
initially main)", "Line 12 of %io: division by zero"},
};

TEST(Checks, EachErrorHasItsLineAndTheTableFollows) {
    // The checks do not stop the loop, so one run reports each case that fails, named by its
    // `what`.
    for (const Case& c : cases) {
        vmtest::RunOutput r = vmtest::run(c.program);
        EXPECT_EQ(r.end, vm::RunEnd::error) << c.what;
        EXPECT_EQ(vmtest::firstLine(r.err), c.line) << c.what;
        // What follows the first newline. Were there no newline, npos + 1 would wrap to 0 and
        // `rest` would be the whole stream, which the next check then rejects if it is not the
        // table.
        std::string rest = r.err.substr(r.err.find('\n') + 1);
        // 14 is the length of "process\tmaxmem": 7 letters, a tab and 6 letters.
        EXPECT_EQ(rest.substr(0, 14), "process\tmaxmem") << c.what;
        // The newline in front makes the closing words start a line of their own, after the
        // heading.
        EXPECT_NE(rest.find("\nend of process table\n"), std::string::npos) << c.what;
    }
}

// Three processes in three states: the initially part has ended, `first` waits on its condition
// variable and `second` is running when its division fails. That failure ends the run, so the rows
// are a snapshot of that moment.
TEST(Checks, TheProcessTableShowsEveryProcessWithStateAndLine) {
    vmtest::RunOutput r = vmtest::run(R"(
monitor m
routine waiter 0 0 4
@20
ENTER m
@21
LOCAL 8
WAIT
RET
routine crasher 0 0
@30
PUSH 1
@31
PUSH 0
DIV
RET
routine start 0 0
@2
RET
initially start
process first waiter 500
process second crasher
)");
    // The whole text is compared, tabs and blanks included. The used column agrees with the
    // frames: 8 bytes of link for `start`; 8 + 4 local + 4 operand = 16 for `waiter`; 8 + two
    // operand words = 16 for `crasher`. Only `first` states a requirement, 500; the other rows
    // show the default of 3000.
    EXPECT_EQ(r.err,
              "Line 31 of t.hv: division by zero\n"
              "process\tmaxmem\tused\n"
              "-------\t3000\t8\tterminated\t at line 2\tended\n"
              "first\t500\t16\tterminated\t at line 21\twaiting\n"
              "second\t3000\t16\tterminated\t at line 31\trunning\n"
              "end of process table\n");
}

TEST(Checks, ARecursionFitsOrNotByTheMemoryRequirement) {
    // 51 levels and the process's own 16 bytes take 1852.
    EXPECT_EQ(vmtest::run(vmtest::recursion(50, 2000)).out, "1");
    const std::string tooDeep = "Line 9 of t.hv: process exceeds its memory requirement";
    // After the process's own 16 bytes, 984 remain; at 36 a level that is room for 27 of the 51
    // levels.
    EXPECT_EQ(vmtest::firstLine(vmtest::run(vmtest::recursion(50, 1000)).err), tooDeep);
    // No requirement of its own: the launcher's (=N), here too small.
    vm::RunOptions small;
    // The requirement 0 passed to recursion() makes this value count. It leaves 500 - 16 = 484
    // bytes, room for 13 levels.
    small.defaultMemory = 500;
    EXPECT_EQ(vmtest::firstLine(vmtest::run(vmtest::recursion(50, 0), "", small).err), tooDeep);
}

TEST(Checks, ANormalEndWritesNothingOnTheErrorStream) {
    vmtest::RunOutput r = vmtest::run("routine main 0 0\nPUSH 65\nCALLX putChar\nRET\nprocess p main\n");
    EXPECT_EQ(r.end, vm::RunEnd::finished);
    EXPECT_EQ(r.out, "A");
    // No process table either: it belongs to a run that ends in an error.
    EXPECT_EQ(r.err, "");
}

// The locals at 8 and 12 are the two pointer variables, and 16 holds the copy. The copy has to be
// taken before FREE, which is given the address of the variable at 8 and not the pointer's value.
TEST(Checks, FreedElementsAreReusedButOldPointersStayFreed) {
    // new p; free p; new q (the same block again); the old copy of p is still refused.
    vmtest::RunOutput r = vmtest::run(R"(
routine main 0 0 12
LOCAL 8
NEW 4
LOADL 8
STOREL 16
LOCAL 8
FREE
LOCAL 12
NEW 4
LOADL 12
DEREF
PUSH 9
STORE32
LOADL 12
DEREF
LOAD32
PUSH 1
CALLX putInt
@6
LOADL 16
DEREF
RET
initially main)");
    // The second element is written and read before the old copy is tried, so the 9 shows that it
    // works although the first was freed.
    EXPECT_EQ(r.out, "9");
    EXPECT_EQ(vmtest::firstLine(r.err), "Line 6 of t.hv: pointer to a freed element");
}

// The table takes 300 * 2 = 600 bytes. STORE16 keeps only the low 16 bits of a handle and LOAD16U
// brings them back unsigned, so a handle that needed more would not lead to its element again.
// FREE wants a variable's address, so the first handle is copied to the local at 12 for it, while
// the entry in the table stays as the old copy.
TEST(Checks, PointersFitTheirTwoBytes) {
    // 300 elements, their handles kept in 2-byte pointer variables; the last one used, the
    // first one freed and then used through its kept copy.
    vmtest::RunOutput r = vmtest::run(R"(
global ptrs 600
routine main 0 0 8
PUSH 0
STOREL 8
more:
LOCAL 12
NEW 4
GLOBAL ptrs
LOADL 8
INDEX 0 299 2
LOADL 12
STORE16
INCL 8 1
LOADL 8
PUSH 300
JLT more
GLOBAL ptrs
PUSH 299
INDEX 0 299 2
LOAD16U
DEREF
PUSH 42
STORE32
GLOBAL ptrs
PUSH 299
INDEX 0 299 2
LOAD16U
DEREF
LOAD32
PUSH 1
CALLX putInt
GLOBAL ptrs
PUSH 0
INDEX 0 299 2
LOAD16U
STOREL 12
LOCAL 12
FREE
@7
GLOBAL ptrs
PUSH 0
INDEX 0 299 2
LOAD16U
DEREF
RET
initially main)");
    EXPECT_EQ(r.out, "42");
    EXPECT_EQ(vmtest::firstLine(r.err), "Line 7 of t.hv: pointer to a freed element");
}

// Nothing is freed and the loop has no exit of its own, so only the heap check ends this run. Ten
// elements of 100 bytes would already fill the 1000, so the error comes at the eleventh NEW at the
// latest.
TEST(Checks, AFullHeapIsAnError) {
    vm::RunOptions options;
    options.heapBytes = 1000;
    vmtest::RunOutput r = vmtest::run(R"(
routine main 0 0 4
@3
again:
LOCAL 8
NEW 100
JUMP again
initially main)", "", options);
    EXPECT_EQ(vmtest::firstLine(r.err), "Line 3 of t.hv: no room for a new element");
}

}  // namespace
