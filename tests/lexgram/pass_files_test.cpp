// The files of a pass: what lexgram reads must be a regular file (a named pipe or an endless
// device is refused at once with the I/O failure line), and no output ever replaces a file the
// pass read, whether it is found as the main file, an include, an include of an include or
// through the include directory, under any spelling or link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/lexgram/lexgram_run.h"

namespace lexgram::test {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += w + " ";
    return line;
}

std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Every file of the workspace but the run's own out.txt and err.txt, with its bytes.
std::map<std::string, std::string> filesOf(const Workspace& w) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(w.dir())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), w.dir()).string();
        if (name == "out.txt" || name == "err.txt") continue;
        std::string bytes;
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        files[name] = bytes;
    }
    return files;
}

TEST(PassFiles, WhatIsReadMustBeARegularFile) {
    struct Case {
        const char* main;  // a.hv, unless the arguments name the fifo
        std::vector<std::string> arguments;
        const char* refused;
    };
    const Case cases[] = {
        {"", {"fifo", "a.tok", "a.ids"}, "fifo"},
        {"include 'fifo'", {"a.hv", "a.tok", "a.ids"}, "fifo"},
        {"include '%fifo'", {"a.hv", "a.tok", "a.ids", "-I", ""}, "fifo"},
        {"include '/dev/zero'", {"a.hv", "a.tok", "a.ids"}, "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.arguments) + c.main);
        Workspace w;
        ASSERT_EQ(::mkfifo((w.dir() / "fifo").c_str(), 0600), 0);
        w.write("a.hv", c.main);
        const RunResult r = w.run(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(withoutLineEnd(r.err),
                  std::string("** I/O error on file ") + c.refused + ": unable to open file");
    }
    // The null device reads as an empty file.
    Workspace w;
    w.write("a.hv", "include 'nul'\nconst c := 1");
    EXPECT_EQ(w.run({"a.hv", "a.tok", "a.ids"}).status, 0);
}

// An output that is a file the pass read fails as that output's I/O line, status 1; every file
// is as it was, and nothing new is left behind.
TEST(PassFiles, NoOutputReplacesAFileThePassRead) {
    struct Case {
        std::vector<std::string> arguments;
        const char* refused;
    };
    const Case cases[] = {
        {{"main.hv", "part.hv", "m.ids"}, "part.hv"},        // the token stream
        {{"main.hv", "m.tok", "part.hv"}, "part.hv"},        // the identifier table
        {{"main.hv", "m.tok", "./inner.hv"}, "./inner.hv"},  // an include's include
        {{"main.hv", "linked.hv", "m.ids"}, "linked.hv"},    // a hard link to an include
        {{"main.hv", "symlink.hv", "m.ids"}, "symlink.hv"},  // a symbolic link to one
        {{"main.hv", "lib/x.hv", "m.ids"}, "lib/x.hv"},      // included through "%"
        {{"main.hv", "m.tok", "lib/x.hv"}, "lib/x.hv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        Workspace w;
        w.write("main.hv", "include 'part.hv'\ninclude '%x.hv'\nconst m := 1\n");
        w.write("part.hv", "include 'inner.hv'\nconst p := 2\n");
        w.write("inner.hv", "const i := 3\n");
        w.write("lib/x.hv", "const x := 4\n");
        w.write("m.tok", "old tokens");
        fs::create_hard_link(w.dir() / "part.hv", w.dir() / "linked.hv");
        fs::create_symlink("inner.hv", w.dir() / "symlink.hv");
        const std::map<std::string, std::string> before = filesOf(w);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-I", "lib/"});
        const RunResult r = w.run(arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(withoutLineEnd(r.err),
                  std::string("** I/O error on file ") + c.refused + ": unable to open file");
        EXPECT_EQ(filesOf(w), before);
        EXPECT_TRUE(fs::is_symlink(w.dir() / "symlink.hv"));
    }
}

// The outputs take their place once the pass has ended: a run whose include cannot be read
// leaves an earlier run's outputs as they were; a good run replaces them, through a symbolic
// link its target, with the old file's permissions.
TEST(PassFiles, OutputsAreReplacedAtTheEnd) {
    Workspace w;
    w.write("good.hv", "const g := 1\n");
    w.write("bad.hv", "include 'missing.hv'\n");
    w.write("old.tok", "old tokens");
    w.write("old.ids", "old identifiers");
    fs::create_symlink("old.ids", w.dir() / "ids.link");
    fs::permissions(w.dir() / "old.tok", fs::perms::owner_read | fs::perms::owner_write);

    const RunResult failed = w.run({"bad.hv", "old.tok", "ids.link"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(withoutLineEnd(failed.err),
              "** I/O error on file missing.hv: unable to open file");
    std::map<std::string, std::string> expected = {{"good.hv", "const g := 1\n"},
                                                   {"bad.hv", "include 'missing.hv'\n"},
                                                   {"old.tok", "old tokens"},
                                                   {"old.ids", "old identifiers"}};
    EXPECT_EQ(filesOf(w), expected);

    const RunResult good = w.run({"good.hv", "old.tok", "ids.link"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.dump.substr(0, 22), "FileMark(good.hv) Line");
    EXPECT_EQ(good.identifiers.size(), 1201u);
    EXPECT_TRUE(fs::is_symlink(w.dir() / "ids.link"));
    EXPECT_EQ(fs::status(w.dir() / "old.tok").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(filesOf(w).size(), expected.size());  // no scratch file left
}

// Ended by a signal while its outputs are being written, lexgram leaves the old outputs and no
// temporary file. Its standard output is a pipe nobody reads, so that the run cannot end before
// the signal: the many diagnostics fill the pipe and the write waits.
TEST(PassFiles, SignalLeavesTheOldOutputs) {
    Workspace w;
    std::string source = "const c := 1\n";
    for (int i = 0; i < 20000; ++i) source += "_\n";  // "Illegal character in source ignored"
    w.write("a.hv", source);
    w.write("a.tok", "old tokens");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string lexgram = std::string(HV_BIN_DIR) + "/lexgram";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        if (::chdir(w.dir().c_str()) != 0) ::_exit(98);
        ::execl(lexgram.c_str(), "lexgram", "a.hv", "a.tok", "a.ids", static_cast<char*>(nullptr));
        ::_exit(99);
    }
    ::close(out[1]);
    // The token stream's temporary file appears once the parse has begun.
    auto temporaries = [&] {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(w.dir()))
            n += entry.path().filename().string().starts_with(".a.tok.");
        return n;
    };
    for (int tries = 0; temporaries() == 0 && tries < 10000; ++tries) ::usleep(1000);
    ASSERT_EQ(temporaries(), 1u);
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(out[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(temporaries(), 0u);
    const std::map<std::string, std::string> expected = {{"a.hv", source},
                                                         {"a.tok", "old tokens"}};
    EXPECT_EQ(filesOf(w), expected);
}

}  // namespace
}  // namespace lexgram::test
