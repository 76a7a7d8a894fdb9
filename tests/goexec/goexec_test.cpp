// goexec started as a child program, the way the run command starts it ("goexec =3000 FILE"
// with standard error into a file), and a program file started by itself as a `.k` program or
// a program kept beside its source is.
#include "platform/dos/child.h"
#include "tests/platform/dos/scratch.h"
#include "tests/support/vmasm.h"
#include "vm/program.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const std::string bin = HV_BIN_DIR;

// Prints "hello" (a program sees no arguments: the library has no routine for them).
const char* hello = "routine main 0 0\nSTRING 'hello'\nPUSH 5\nCALLX putString\nCALLX newLine\nRET\nprocess main main\n";

class Goexec : public ::testing::Test {
protected:
    void write(const std::string& name, const char* program) {
        ASSERT_TRUE(vm::writeProgramFile(dir / name, vmtest::assemble(program)));
    }
    // Runs the command line in the scratch directory; output and errors into files "out", "err".
    int run(const std::string& line) { return dos::runProgram(line + " > out 2> err"); }
    std::string out() { return scratch::readAll(dir.path() / "out"); }
    std::string err() { return scratch::readAll(dir.path() / "err"); }

    scratch::Directory dir;
    scratch::WorkingDirectory cwd{dir.path()};
    scratch::Env searchPath{"PATH", bin + ":/usr/bin:/bin"};
    scratch::Env drives{"HVDRIVES", dir / "drives"};
};

TEST_F(Goexec, RunsAProgramAsTheRunCommandStartsIt) {
    write("prog.exe", hello);
    EXPECT_EQ(run("goexec =3000 prog.exe a b"), 0);
    EXPECT_EQ(out(), "hello\n");
    EXPECT_EQ(err(), "");
}

TEST_F(Goexec, AProgramFileRunsByItself) {
    write("prog.exe", hello);
    EXPECT_EQ(run("prog.exe"), 0);
    EXPECT_EQ(out(), "hello\n");
    EXPECT_EQ(err(), "");
}

TEST_F(Goexec, ARunTimeErrorIsOneLineAndTheTableWithStatus1) {
    write("bad.exe", "routine main 0 0\n@3\nPUSH 1\nPUSH 0\nDIV\nRET\nprocess main main\n");
    EXPECT_EQ(run("goexec =3000 bad.exe"), 1);
    EXPECT_EQ(err(), "Line 3 of t.hv: division by zero\n"
                     "process\tmaxmem\tused\n"
                     "-------\t3000\t0\tterminated\t at line 0\tnot started\n"
                     "main\t3000\t16\tterminated\t at line 3\trunning\n"
                     "end of process table\n");
}

TEST_F(Goexec, TheMemoryRequirementIsTheEqualsArgument) {
    // 41 levels and the process's own: 1492 bytes.
    ASSERT_TRUE(vm::writeProgramFile(dir / "deep.exe", vmtest::assemble(vmtest::recursion(40, 0))));
    EXPECT_EQ(run("goexec =3000 deep.exe"), 0);
    EXPECT_EQ(out(), "1");
    EXPECT_EQ(run("goexec =1000 deep.exe"), 1);
    EXPECT_EQ(vmtest::firstLine(err()), "Line 9 of t.hv: process exceeds its memory requirement");
}

TEST_F(Goexec, ForeignDamagedAndUnsoundFilesAreOneLine) {
    scratch::writeAll(dir.path() / "text.exe", "just text\n");
    // Cut in its last word, the line table's count.
    std::string good = vm::encodeProgram(vmtest::assemble(hello));
    scratch::writeAll(dir.path() / "cut.exe", good.substr(0, good.size() - 3));
    write("unsound.exe", "routine main 0 0\nADD\nRET\nprocess main main\n");
    std::filesystem::create_directory(dir.path() / "dir.exe");
    struct Case {
        std::string line;
        std::string error;
    };
    const Case cases[] = {
        {"goexec =3000 text.exe", "goexec: text.exe: not a Halvern program file\n"},
        {"goexec =3000 cut.exe", "goexec: cut.exe: damaged at byte " + std::to_string(good.size() - 4) + "\n"},
        {"goexec =3000 unsound.exe", "goexec: unsound.exe: bad code at position 0: ADD takes more than the stack holds\n"},
        {"goexec =3000 missing.exe", "goexec: missing.exe: cannot be read\n"},
        {"goexec =3000 dir.exe", "goexec: dir.exe: cannot be read\n"},
        {"goexec =12 text.exe", "goexec: bad memory requirement =12\n"},
        {"goexec", "goexec: usage: goexec [=N] program [arguments]\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), 1) << c.line;
        EXPECT_EQ(err(), c.error) << c.line;
        EXPECT_EQ(out(), "") << c.line;
    }
}

// Whether process pid catches SIGINT yet (its handler installed), from /proc.
bool catchesInterrupt(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (SIGINT - 1))) != 0;
    return false;
}

TEST_F(Goexec, CtrlCStopsAProgramThatNeverEndsWithTheTable) {
    write("forever.exe", "routine p 0 0\n@7\nloop:\nJUMP loop\nprocess forever p\n");
    std::string program = bin + "/goexec";
    std::vector<char*> argv{program.data(), const_cast<char*>("=3000"), const_cast<char*>("forever.exe"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    while (!catchesInterrupt(pid)) ::usleep(1000);  // until its handler is in place, however long
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(err(), "process\tmaxmem\tused\n"
                     "-------\t3000\t0\tterminated\t at line 0\tnot started\n"
                     "forever\t3000\t8\tterminated\t at line 7\tready\n"
                     "end of process table\n");
}

}  // namespace
