// Child programs: command-line words and redirections, program search, start-up, statuses and
// signals while a child runs.
#include "platform/dos/child.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <filesystem>

#include "tests/platform/dos/scratch.h"

namespace {

namespace fs = std::filesystem;

// Runs command lines in the DOS style from parsing to exit status: how words and redirections are
// split, how a program name is found, and what the child and its parent see while it runs. The
// parser is tested alone; the other tests use a scratch directory with a copy of the probe, whose
// arguments tell it what to print, touch or signal. Results are then read back from the redirected
// files. Signal handling belongs to the whole process, so the test that changes it also puts it
// back.
struct ParseCase {
    const char* line;
    std::string program;
    std::vector<std::string> arguments;
    std::string output;
    std::string error;
    bool errorToOutput;
    bool malformed;
};

TEST(ChildParse, WordsAndRedirections) {
    // A redirection sign counts only as a word of its own, so ">x" stays an argument while "> out"
    // is a redirection. For each stream the last redirection wins: "2> c 2>&1" clears the error
    // file and joins the streams, and "2>&1 2> e" does the reverse. Quotes, semicolons, stars and
    // dollar signs are ordinary characters. A sign with no name after it makes the line malformed,
    // but a line with no program is not malformed.
    const ParseCase cases[] = {
        {"rm -f c:\\tmp\\wn000.exe > nul: 2>&1",
         "rm",
         {"-f", "c:\\tmp\\wn000.exe"},
         "nul:",
         "",
         true,
         false},
        {"hvc -t -o w.exe w.hv > w.err 2>&1",
         "hvc",
         {"-t", "-o", "w.exe", "w.hv"},
         "w.err",
         "",
         true,
         false},
        {"hvp -n77 w.hv 2> w.err", "hvp", {"-n77", "w.hv"}, "", "w.err", false, false},
        {"goexec =3000 w.exe  a  b 2> w.err",
         "goexec",
         {"=3000", "w.exe", "a", "b"},
         "",
         "w.err",
         false,
         false},
        {"> out prog x", "prog", {"x"}, "out", "", false, false},
        {"p > a > b 2> c 2>&1", "p", {}, "b", "", true, false},  // the last one counts
        {"p 2>&1 2> e", "p", {}, "", "e", false, false},
        {"p a;b $HOME * 'q' >x", "p", {"a;b", "$HOME", "*", "'q'", ">x"}, "", "", false, false},
        {"\tp\ta ", "p", {"a"}, "", "", false, false},
        {"p >", "p", {}, "", "", false, true},
        {"p 2>", "p", {}, "", "", false, true},
        {"", "", {}, "", "", false, false},
        {"> out", "", {}, "out", "", false, false},
    };
    for (const ParseCase& c : cases) {
        const dos::CommandLine command = dos::parseCommandLine(c.line);
        EXPECT_EQ(command.program, c.program) << c.line;
        EXPECT_EQ(command.arguments, c.arguments) << c.line;
        EXPECT_EQ(command.standardOutput, c.output) << c.line;
        EXPECT_EQ(command.standardError, c.error) << c.line;
        EXPECT_EQ(command.errorToOutput, c.errorToOutput) << c.line;
        EXPECT_EQ(command.malformed, c.malformed) << c.line;
    }
}

// A scratch directory that is the current directory and holds the probe as "probe.com".
class Child : public ::testing::Test {
protected:
    // copy_file takes the permission bits along, so the copy can be executed like the original.
    void SetUp() override { fs::copy_file(HV_PROBE, dir.path() / "probe.com"); }
    // With `executable` false the file keeps only read and write for its owner, so it exists under
    // the right name but cannot be started.
    void install(const fs::path& path, bool executable = true) {
        fs::create_directories(path.parent_path());
        fs::copy_file(HV_PROBE, path, fs::copy_options::overwrite_existing);
        if (!executable) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }
    std::string file(const std::string& name) { return scratch::readAll(dir.path() / name); }

    // Must stay the first member: cwd and drives take their paths from it when they are
    // initialized, and as members are destroyed in reverse order, it outlives both.
    scratch::Directory dir;
    scratch::WorkingDirectory cwd{dir.path()};
    scratch::Env drives{"HVDRIVES", dir / "drives"};
};

// A null file name skips the check, while an empty text is a real expectation: the file must exist
// in the run's result as empty, as for "status=7".
struct RunCase {
    const char* line;
    int status;
    const char* outFile;  // nullptr: not looked at
    const char* outText;
    const char* errFile;
    const char* errText;
};

TEST_F(Child, RedirectionsAndStatuses) {
    fs::create_directories(dir.path() / "drives" / "c" / "tmp");
    // "arg:x" followed by "E" in one file needs both streams to share one file position; two
    // separate opens would write over each other. The words reach the child with no shell in
    // between, so $HOME and * arrive unexpanded and the quoted "q r" arrives as two arguments with
    // the quote marks still on them.
    const RunCase cases[] = {
        {"probe a b > out", 0, "out", "arg:a\narg:b\n", nullptr, nullptr},
        {"probe err=E 2> err", 0, "err", "E\n", nullptr, nullptr},
        {"probe x err=E > out 2> err", 0, "out", "arg:x\n", "err", "E\n"},
        {"probe x err=E > out 2>&1", 0, "out", "arg:x\nE\n", nullptr, nullptr},
        {"probe x err=E > c:\\tmp\\wn000.err 2>&1", 0, "drives/c/tmp/wn000.err", "arg:x\nE\n",
         nullptr, nullptr},
        {"probe x err=E > nul: 2>&1", 0, nullptr, nullptr, nullptr, nullptr},
        {"probe status=7 > out", 7, "out", "", nullptr, nullptr},
        {"probe a;b $HOME * \"q r\" > out", 0, "out",
         "arg:a;b\narg:$HOME\narg:*\narg:\"q\narg:r\"\n", nullptr, nullptr},
        {"./probe.com x > out", 0, "out", "arg:x\n", nullptr, nullptr},
        {".\\probe x > out", 0, "out", "arg:x\n", nullptr, nullptr},
    };
    for (const RunCase& c : cases) {
        // Removes both files first, so that a case cannot pass on the output of the one before it.
        fs::remove(dir.path() / "out");
        fs::remove(dir.path() / "err");
        EXPECT_EQ(dos::runProgram(c.line), c.status) << c.line;
        if (c.outFile) {
            EXPECT_EQ(file(c.outFile), c.outText) << c.line;
        }
        if (c.errFile) {
            EXPECT_EQ(file(c.errFile), c.errText) << c.line;
        }
    }
}

TEST_F(Child, NotStartableIs127) {
    install(dir.path() / "plain.com", false);
    // The kernel refuses to execute such a text file. Falling back to a shell, as execvp does,
    // would run it and print "hello", so 127 also shows that no shell steps in.
    scratch::writeAll(dir.path() / "script.com", "echo hello\n");  // no interpreter line
    fs::permissions(dir.path() / "script.com", fs::perms::owner_all);
    scratch::writeAll(dir.path() / "stale", "old");
    // Covers names that are not found, files that cannot be executed, redirections that cannot be
    // opened or lack a name, and lines without a program. The lines with "touch=ran" would leave a
    // file behind if the child were started in spite of the bad redirection. "probe.exe" shows
    // that a given extension is not swapped for the .com that does exist.
    const char* lines[] = {
        "missing > out",
        "plain > out",
        "script > out",
        "probe.exe",
        "probe touch=ran > nodir\\out",
        "probe touch=ran 2> nodir\\err",
        "probe touch=ran >",
        "> out",
        "",
    };
    for (const char* line : lines) {
        EXPECT_EQ(dos::runProgram(line), 127) << line;
        EXPECT_FALSE(fs::exists(dir.path() / "ran")) << line;
    }
    // The redirection file is created before the program is looked for: no stale output stays.
    EXPECT_EQ(dos::runProgram("missing > stale 2>&1"), 127);
    EXPECT_EQ(file("stale"), "");
}

TEST_F(Child, ProgramSearch) {
    const fs::path bin1 = dir.path() / "bin1";
    const fs::path bin2 = dir.path() / "bin2";
    // Having both extensions in one directory shows that .com is tried before .exe.
    install(bin1 / "both.com");
    install(bin1 / "both.exe");
    install(bin1 / "onlyexe.exe");
    install(bin1 / "tool.bin");
    install(bin1 / "skip.com", false);
    install(bin1 / "skip.exe");
    install(bin2 / "second.com");
    install(bin2 / "probe.com");  // the current directory comes first
    install(dir.path() / "drives" / "c" / "hv" / "hvc.com");
    install(dir.path() / "sub" / "deep.com");
    // The two leading colons make empty entries, which the search has to get past to reach bin1
    // and bin2.
    const scratch::Env path("PATH", "::" + bin1.string() + ":" + bin2.string());

    struct SearchCase {
        const char* name;
        std::string found;
    };
    // An empty result means not found. A hit in PATH comes back with its directory, a hit in the
    // current directory as the bare file name, and a name with a directory as its host path plus
    // the extension, so "sub\\deep" gives "sub/deep.com".
    const SearchCase cases[] = {
        {"both", (bin1 / "both.com").string()},
        {"onlyexe", (bin1 / "onlyexe.exe").string()},
        {"both.exe", (bin1 / "both.exe").string()},
        {"tool.bin", (bin1 / "tool.bin").string()},
        {"tool", ""},                            // only .com and .exe are added
        {"skip", (bin1 / "skip.exe").string()},  // not executable: the next one
        {"second", (bin2 / "second.com").string()},
        {"probe", "probe.com"},
        {"c:\\hv\\hvc", (dir.path() / "drives/c/hv/hvc.com").string()},
        {"sub\\deep", "sub/deep.com"},
        {"bin2\\probe", "bin2/probe.com"},
        {"sub\\both", ""},  // a name with a directory is not searched
        {"bin1", ""},       // a directory is no program
        {"", ""},
    };
    for (const SearchCase& c : cases) EXPECT_EQ(dos::findProgram(c.name), c.found) << c.name;

    // second.com lies only in bin2, so this run depends on PATH; the same line gives 127 once PATH
    // is unset.
    EXPECT_EQ(dos::runProgram("second x > out"), 0);
    EXPECT_EQ(file("out"), "arg:x\n");
    const scratch::Env noPath("PATH", std::nullopt);
    EXPECT_EQ(dos::runProgram("second x > out"), 127);
}

TEST_F(Child, SignalsDuringTheChild) {
    // Ignored signals stay ignored across fork and exec, so without a reset in the child the probe
    // would report "ignored" here.
    struct sigaction mine {};
    mine.sa_handler = SIG_IGN;
    sigemptyset(&mine.sa_mask);
    struct sigaction savedInt {
    }, savedQuit{};
    sigaction(SIGINT, &mine, &savedInt);
    sigaction(SIGQUIT, &mine, &savedQuit);
    // The mask of blocked signals is inherited across exec too. SIGUSR1 serves as a signal that
    // the probe would report as blocked if the mask were passed on.
    sigset_t blockUsr, oldMask;
    sigemptyset(&blockUsr);
    sigaddset(&blockUsr, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blockUsr, &oldMask);

    // The child starts with default handling and nothing blocked, whatever this program set.
    EXPECT_EQ(dos::runProgram("probe signals > out"), 0);
    EXPECT_EQ(file("out"), "int=default quit=default blocked=none\n");
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);

    // Ctrl-C and Ctrl-\ while the child runs do not end this program (its default handling is
    // back in place for the run), and its own handling is restored afterwards.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGINT, &standard, nullptr);
    sigaction(SIGQUIT, &standard, nullptr);
    // The probe signals its parent, this test program, before it ends. Default handling would kill
    // the test at this point, so getting status 4 back shows that the parent outlived both signals
    // and still collected the child.
    EXPECT_EQ(dos::runProgram("probe interrupt-parent status=4"), 4);
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
    sigaction(SIGQUIT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL);

    // Whatever this program has set, during the child it ignores Ctrl-C and Ctrl-\ and stops
    // on Ctrl-Z by default handling; its own handlers are back afterwards.
    struct sigaction caught {};
    // A handler of its own differs from both SIG_DFL and SIG_IGN, so the checks below can tell a
    // true restore from a reset to default.
    caught.sa_handler = [](int) {};
    sigemptyset(&caught.sa_mask);
    struct sigaction savedStop {};
    sigaction(SIGINT, &caught, nullptr);
    sigaction(SIGQUIT, &caught, nullptr);
    sigaction(SIGTSTP, &caught, &savedStop);
    // The probe reads its parent's signal masks from /proc, which shows the handling in force
    // during the run and not just before or after it.
    EXPECT_EQ(dos::runProgram("probe parent-signals > out"), 0);
    EXPECT_EQ(file("out"), "parent int=ignored quit=ignored tstp=default\n");
    for (int signal : {SIGINT, SIGQUIT, SIGTSTP}) {
        sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, caught.sa_handler) << signal;
    }

    // savedInt and savedQuit date from the first change in this test, so these calls skip over all
    // the settings made in between.
    sigaction(SIGINT, &savedInt, nullptr);
    sigaction(SIGQUIT, &savedQuit, nullptr);
    sigaction(SIGTSTP, &savedStop, nullptr);
}

// The keyboard seen while a child runs: a pipe stands in for it, and the child types on it
// once it has started. What comes is taken while the child runs; a Ctrl-C among it interrupts
// the child (status 130), a second one ends a child that ignores the first (137). The child
// leads a process group of its own.
TEST_F(Child, KeyboardInterruptsTheChild) {
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);
    std::string typed;
    int rounds = 0;
    bool again = false;  // answer the first Ctrl-C with another one
    dos::ChildWatch watch;
    watch.keyboard = keys[0];
    watch.keysTyped = [&] {
        char buffer[16];
        const ssize_t n = ::read(keys[0], buffer, sizeof buffer);
        bool interrupt = false;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == 3)
                interrupt = true;
            else
                typed += buffer[i];
        }
        if (interrupt && again && ++rounds == 1 && ::write(keys[1], "\3", 1) != 1) ADD_FAILURE();
        return interrupt;
    };
    const std::string typist = " keys=" + std::to_string(keys[1]);
    dos::ChildEnd end =
        dos::runProgram(dos::parseCommandLine("probe group" + typist + " hang > out"), watch);
    EXPECT_EQ(end.status, 130);
    EXPECT_FALSE(end.continued);
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(file("out"), "own group\n");

    again = true;
    end = dos::runProgram(dos::parseCommandLine("probe ignore-int" + typist + " hang"), watch);
    EXPECT_EQ(end.status, 137);
    EXPECT_EQ(rounds, 2);
    ::close(keys[0]);
    ::close(keys[1]);

    // Without a keyboard to watch, a child ends by itself as before.
    EXPECT_EQ(dos::runProgram(dos::parseCommandLine("probe status=5"), {}).status, 5);
}

// SIGTERM to this program while a child runs ends the child with it (after a grace, by SIGKILL
// when the child ignores it); then this program's own handling of SIGTERM runs.
TEST_F(Child, TerminationEndsTheChildToo) {
    static volatile sig_atomic_t terminations = 0;
    struct sigaction counting {
    }, saved{};
    counting.sa_handler = [](int) { terminations = terminations + 1; };
    sigemptyset(&counting.sa_mask);
    sigaction(SIGTERM, &counting, &saved);

    EXPECT_EQ(dos::runProgram("probe term-parent hang"), 128 + SIGTERM);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(dos::runProgram("probe ignore-term term-parent hang"), 128 + SIGKILL);
    EXPECT_EQ(terminations, 2);

    sigaction(SIGTERM, &saved, nullptr);
}

// Compares inode and device of descriptors 0 to 2 around a run that redirects both outputs. If the
// redirection were made in this process and left there, descriptor 1 or 2 would now refer to "out"
// or "err".
TEST_F(Child, OwnStandardHandlesStayTheSame) {
    struct stat before[3], after[3];
    for (int fd = 0; fd < 3; ++fd) ASSERT_EQ(fstat(fd, &before[fd]), 0);
    EXPECT_EQ(dos::runProgram("probe x err=E > out 2> err"), 0);
    for (int fd = 0; fd < 3; ++fd) {
        ASSERT_EQ(fstat(fd, &after[fd]), 0);
        EXPECT_EQ(before[fd].st_ino, after[fd].st_ino) << fd;
        EXPECT_EQ(before[fd].st_dev, after[fd].st_dev) << fd;
    }
}

}  // namespace
