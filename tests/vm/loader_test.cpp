// The program file and the verifier: a file written is read back the same; a damaged, foreign or
// unsound file is refused with one line, never run.
#include "tests/support/vmasm.h"
#include "vm/builder.h"
#include "vm/disasm.h"
#include "vm/opcodes.h"
#include "vm/program.h"
#include "vm/verify.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <filesystem>

namespace {

// Has something for each table of the file: a monitor, a global, a constant, line marks, an
// initially part and a process. Both ways to skip arrive with an empty stack, since putString
// takes the address and the length. The disassembly test below spells out the positions, so an
// instruction added here shifts them.
const char* sample = R"(
monitor m
global g 4
routine main 0 0 4
@3
PUSH 1
JUMPF skip
STRING 'hi'
PUSH 2
CALLX putString
skip:
CALL f
DROP
RET
routine f 0 1
@7
ENTER m
LEAVE m
PUSH 5
RETV
initially main
process p main 400
)";

// Equal bytes alone would not show a part that the writer leaves out, as it would be absent both
// times. Comparing the disassembly with that of the program before writing covers what the listing
// shows.
TEST(ProgramFile, WrittenAndReadBackTheSame) {
    vm::Program p = vmtest::assemble(sample);
    std::string bytes = vm::encodeProgram(p);
    EXPECT_EQ(bytes.substr(0, vm::launcherLine.size()), vm::launcherLine);
    vm::LoadResult back = vm::decodeProgram(bytes);
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(vm::encodeProgram(back.program), bytes);
    EXPECT_EQ(vm::disassemble(back.program), vm::disassemble(p));
    // Without the launcher line it loads too.
    EXPECT_EQ(vm::decodeProgram(bytes.substr(vm::launcherLine.size())).error, "");
}

// Room reserved for the code changes no word of the program: a reserve that grew the code
// instead would shift every position.
TEST(ProgramFile, RoomReservedForTheCodeChangesNothing) {
    // Builds the same small program with or without a reserve; 0 means that reserve is not called
    // at all.
    auto build = [](std::size_t room) {
        vm::Builder b;
        if (room != 0) b.reserve(room);
        const int main = b.routine("main", 0, 0);
        b.begin(main);
        b.line(b.file("t.hv"), 3);
        // The label exists before it has a position: JUMPF refers to it first, and place gives it
        // the position of RET. Both paths reach it with an empty stack, because DROP takes the 2
        // away again.
        vm::Label end = b.label();
        b.emit(vm::Op::PUSH, 1);
        b.emit(vm::Op::JUMPF, end);
        b.emit(vm::Op::PUSH, 2);
        b.emit(vm::Op::DROP);
        b.place(end);
        b.emit(vm::Op::RET);
        b.process("main", "", main, 0);
        return vm::encodeProgram(b.finish());
    };
    const std::string plain = build(0);
    // The code is 8 words long (2 + 2 + 2 + 1 + 1), so 1 and 4 are less than it needs and the code
    // must still grow, while 1000 and 1 << 20 leave room unused. None of this may reach the file.
    for (std::size_t room : {1, 4, 1000, 1 << 20}) EXPECT_EQ(build(room), plain) << room;
}

TEST(ProgramFile, TheDisassemblerShowsRoutinesLinesAndTables) {
    // Positions count words: PUSH and its operand take two, DROP one. The jump skips STRING, PUSH
    // and CALLX at 4, 6 and 8 and so lands at 10. Positions run on from one routine to the next,
    // which is why f starts at 14.
    EXPECT_EQ(vm::disassemble(vmtest::assemble(sample)),
              "main: params 0, locals 4, results 0\n"
              "  ; line 3 of t.hv\n"
              "  0\tPUSH 1\n"
              "  2\tJUMPF @10\n"
              "  4\tSTRING 0\n"
              "  6\tPUSH 2\n"
              "  8\tCALLX putString\n"
              "  10\tCALL f\n"
              "  12\tDROP\n"
              "  13\tRET\n"
              "f: params 0, locals 0, results 1\n"
              "  ; line 7 of t.hv\n"
              "  14\tENTER m\n"
              "  16\tLEAVE m\n"
              "  18\tPUSH 5\n"
              "  20\tRETV\n"
              "globals 4, constants 2\n"
              "process p of -: main, memory 400\n"
              "initially main\n");
}

TEST(ProgramFile, WrittenFilesAreExecutableAndUnreadableOnesRefused) {
    // The process number in the name keeps test processes that run at the same time from writing
    // each other's file.
    auto path = std::filesystem::temp_directory_path() / ("vmtest-" + std::to_string(::getpid()) + ".exe");
    ASSERT_TRUE(vm::writeProgramFile(path.string(), vmtest::assemble(sample)));
    auto perms = std::filesystem::status(path).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ(vm::readProgramFile(path.string()).error, "");
    std::filesystem::remove(path);
    // The same path was read without error just before, so the refusal comes from the file being
    // gone.
    EXPECT_EQ(vm::readProgramFile(path.string()).error, "cannot be read");
}

// The program is often a work file in a directory others share: a link found at its name is
// refused and what it points to stays as it was; an own file of that name is replaced.
TEST(ProgramFile, ALinkAtTheNameIsRefusedAndAnOwnFileReplaced) {
    const auto dir = std::filesystem::temp_directory_path() / ("vmtest-link-" + std::to_string(::getpid()));
    std::filesystem::create_directory(dir);
    const auto victim = dir / "victim";
    { std::ofstream(victim) << "keep"; }
    std::filesystem::create_symlink(victim, dir / "p.exe");
    // A link to nothing is a case of its own: an ordinary open for writing would follow it and
    // create the file it names. The check on absent below shows that this did not happen, even
    // though the write reported failure.
    std::filesystem::create_symlink(dir / "absent", dir / "q.exe");
    EXPECT_FALSE(vm::writeProgramFile((dir / "p.exe").string(), vmtest::assemble(sample)));
    EXPECT_FALSE(vm::writeProgramFile((dir / "q.exe").string(), vmtest::assemble(sample)));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir / "absent"));
    { std::ofstream(dir / "r.exe") << "old"; }
    // Reading the file back shows that the old text is gone: had any of it stayed, the bytes would
    // not be a program.
    ASSERT_TRUE(vm::writeProgramFile((dir / "r.exe").string(), vmtest::assemble(sample)));
    EXPECT_EQ(vm::readProgramFile((dir / "r.exe").string()).error, "");
    std::filesystem::remove_all(dir);
}

TEST(ProgramFile, AFileLargerThanOneReadIsReadWhole) {
    // 200000 bytes of constants, read in several blocks; then a directory of the same name.
    auto path = std::filesystem::temp_directory_path() / ("vmtest-big-" + std::to_string(::getpid()) + ".exe");
    vm::Program big = vmtest::assemble(sample);
    // The letters repeat after 26 bytes, which no power of two is a multiple of, so a block of
    // such a size read twice or left out would change the constants and not just their number.
    for (int i = 0; i < 200000; ++i) big.constants.push_back(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(vm::writeProgramFile(path.string(), big));
    vm::LoadResult back = vm::readProgramFile(path.string());
    EXPECT_EQ(back.error, "");
    EXPECT_EQ(back.program.constants, big.constants);
    EXPECT_EQ(back.program.code, big.code);
    std::filesystem::remove(path);
    // On Linux a directory can often be opened for reading, and the failure comes with the first
    // read. The reader must therefore report a failed read too, and not take it for an empty file.
    std::filesystem::create_directory(path);
    EXPECT_EQ(vm::readProgramFile(path.string()).error, "cannot be read");
    std::filesystem::remove(path);
}

TEST(ProgramFile, DamagedAndForeignFilesAreRefusedWithOneLine) {
    std::string good = vm::encodeProgram(vmtest::assemble(sample));
    // The positions in the messages count from the start of the file, launcher line included, so
    // the offsets here are added to its length.
    std::size_t body = vm::launcherLine.size();
    std::string version2 = good;
    // The version number follows four bytes of magic, and its low byte comes first: changing this
    // one byte makes it 2.
    version2[body + 4] = 2;
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    // A damaged file is reported at the start of the value that could not be read. The cut at body
    // + 6 leaves two bytes of the version number, so the message names body + 4, where that number
    // begins. For a byte too many it is the first position after the program.
    const Case cases[] = {
        {"empty", "", "not a Halvern program file"},
        {"a text file", "program text\n", "not a Halvern program file"},
        {"another version", version2, "made for another version of the machine (version 2)"},
        {"cut after the magic", good.substr(0, body + 6), "damaged at byte " + std::to_string(body + 4)},
        {"a byte too many", good + "x", "damaged at byte " + std::to_string(good.size())},
    };
    for (const Case& c : cases) EXPECT_EQ(vm::decodeProgram(c.bytes).error, c.error) << c.what;
    // Every cut of the file is refused.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(vm::decodeProgram(good.substr(0, n)).error, "") << "cut at " << n;
}

// The assembler has to accept all these programs, since refusing them is left to verifyProgram.
// Each row holds one mistake, so that the message can be compared whole.
TEST(Verifier, UnsoundCodeIsRefused) {
    struct Case {
        const char* what;
        const char* program;
        const char* error;
    };
    // In the second row the jump reaches end at position 6 with an empty stack, while the path
    // past PUSH 2 brings one value. In the frame row the locals are bytes 8 to 11, and LOADL 10
    // would read bytes 10 to 13. In the row after it, LOADG reads 4 bytes where the globals have
    // 2.
    const Case cases[] = {
        {"a stack that runs dry", "routine main 0 0\nADD\nRET\ninitially main",
         "bad code at position 0: ADD takes more than the stack holds"},
        {"paths meeting at two depths",
         "routine main 0 0\nPUSH 1\nJUMPF end\nPUSH 2\nend:\nRET\ninitially main",
         "bad code at position 6: paths meet with different stack depths"},
        {"falling off the routine's end", "routine main 0 0\nPUSH 1\nDROP\nroutine g 0 0\nRET\ninitially main",
         "bad code at position 2: the routine main runs past its end"},
        {"a jump into another routine", "routine main 0 0\nJUMP there\nroutine g 0 0\nthere:\nRET\ninitially main",
         "bad code at position 0: JUMP has a bad operand"},
        {"a frame access past the frame", "routine main 0 0 4\nLOADL 10\nDROP\nRET\ninitially main",
         "bad code at position 0: LOADL has a bad operand"},
        {"a global past the data", "global g 2\nroutine main 0 0\nLOADG 0\nDROP\nRET\ninitially main",
         "bad code at position 0: LOADG has a bad operand"},
        {"a function that returns nothing", "routine f 0 1\nRET\nroutine main 0 0\nRET\ninitially main",
         "bad code at position 0: a function returns no value"},
        {"an unknown library routine", "routine main 0 0\nCALLX setCursor\nRET\ninitially main",
         "uses setCursor, which the run-time library does not have"},
        {"a process with a parameter", "routine p 1 0\nRET\nprocess p p",
         "process p starts a routine with parameters or a result"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vm::verifyProgram(vmtest::assemble(c.program)).error, c.error) << c.what;

    vm::Program p = vmtest::assemble("routine main 0 0\nRET\ninitially main");
    // The added word stands after RET, where no path leads, and is refused all the same: code that
    // is not reached must still divide into known, whole instructions.
    p.code.push_back(200);
    EXPECT_EQ(vm::verifyProgram(p).error, "bad code at position 1: no instruction has the code 200");
    // PUSH takes two words, and here the code ends after the first.
    p.code.back() = static_cast<std::int32_t>(vm::Op::PUSH);
    EXPECT_EQ(vm::verifyProgram(p).error, "bad code at position 1: the instruction runs past the code");
}

}  // namespace
