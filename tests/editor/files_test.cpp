// The file commands through headless runs: round trips byte for byte, long lines and tabs,
// every failure message, the flag rules, and the sound replacement of written files.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless.h"

namespace editor {
namespace {

using testing::DriveTree;
using testing::Screen;
namespace fs = std::filesystem;

bool toolsBuilt();

bool showsError(const Screen& s, const std::string& message) {
    return s.rows[22].size() >= message.size() &&
           s.rows[22].compare(s.rows[22].size() - message.size(), message.size(), message) == 0;
}

TEST(Files, RoundTrips) {
    struct Case {
        const char* name;
        std::string in, out;
        const char* error;  // expected on the command row, or ""
    };
    const std::string letters130(130, 'a');
    std::string blankAt60 = letters130;
    blankAt60[59] = ' ';
    const std::string long300 = std::string(150, 'b') + "+" + std::string(149, 'c');
    const std::string tabFar = std::string(250, 'd') + "\tz";
    const std::vector<Case> cases = {
        {"canonical DOS text", "\tx\r\n\t    y\r\n z\r\n\r\nend\r\n",
         "\tx\r\n\t    y\r\n z\r\n\r\nend\r\n", ""},
        {"line feeds and no final end", "a\nb", "a\r\nb\r\n", ""},
        {"mixed ends", "a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n", ""},
        {"tab inside a line", "a\tb\n", "a       b\r\n", ""},
        {"blanks only", "          \n", "\t  \r\n", ""},
        {"split at a blank", blankAt60 + "\n",
         blankAt60.substr(0, 60) + "\r\n" + blankAt60.substr(60) + "\r\n",
         "?lines too long (split)"},
        {"letters split after 100", letters130 + "\n",
         letters130.substr(0, 100) + "\r\n" + letters130.substr(100) + "\r\n",
         "?lines too long (split)"},
        {"longer than 255 loses nothing", long300 + "\n",
         long300.substr(0, 100) + "\r\n" + long300.substr(100, 51) + "\r\n" +
             long300.substr(151, 100) + "\r\n" + long300.substr(251) + "\r\n",
         "?lines too long (split)"},
        {"tab past column 255", tabFar + "\n",
         tabFar.substr(0, 100) + "\r\n" + tabFar.substr(100, 100) + "\r\n" +
             tabFar.substr(200, 50) + "      z\r\n",
         "?lines too long (split)"},
        {"empty file", "", "", ""},
    };
    DriveTree tree;
    for (const auto& c : cases) {
        tree.write("in.hv", c.in);
        fs::remove(tree.path("out.hv"));
        // An empty buffer refuses "w"; the copy is written then only if there is text.
        const Screen s = tree.run("pcwen", {"in.hv"}, ":w out.hv<Enter>");
        if (c.in.empty()) {
            EXPECT_TRUE(showsError(s, "?no lines in file")) << c.name << "\n" << s.dump();
            continue;
        }
        EXPECT_EQ(tree.read("out.hv"), c.out) << c.name;
        if (*c.error) {
            const Screen loaded = tree.run("pcwen", {"in.hv"}, "");
            EXPECT_TRUE(showsError(loaded, c.error)) << c.name << "\n" << loaded.dump();
        }
    }
}

TEST(Files, Messages) {
    struct Case {
        std::vector<std::string> arguments;
        std::string keys;
        std::string error;    // command row ends with it ("" for none)
        std::string message;  // message row 23 ("-" not checked)
    };
    const std::string longName(55, 'n');
    const std::vector<Case> cases = {
        {{"new.hv"}, "", "?new file", ""},
        {{"a.hv"}, ":e new.hv<Enter>", "?new file", ""},  // also after a text was shown
        {{"a.hv"}, ":r missing.hv<Enter>", "?can't read file", ""},
        {{"a.hv"}, ":w nodir\\x.hv<Enter>", "?can't write file", "-"},
        {{"a.hv"}, ":w " + longName + "<Enter>", "?bad file name", "-"},
        {{}, ":e a.hv<C-b><Enter>", "?new file", ""},  // the control key became "!"
        {{}, ":f<Enter>", "?no file name", "-"},
        {{}, ":r<Enter>", "?no file name", "-"},
        {{}, "e", "?no file name", "-"},
        {{"a.hv"}, ":f<Enter>", "", "a.hv"},
        {{"a.hv"}, ":f b.hv<Enter>:e c.hv<Enter>", "?no write", "b.hv"},
        // A command between the refused "q" and the edit: the text is still unwritten.
        {{"a.hv"}, "dq/l5<Enter>:e c.hv<Enter>", "?no write", "a.hv"},
        {{"a.hv"}, ":3,5w part.hv<Enter>", "", "part.hv : 3 lines"},
        {{"a.hv"}, ":w<Enter>", "", "a.hv : 12 lines"},
        {{"a.hv"}, ":r a.hv<Enter>", "", "a.hv : 12 lines"},
        {{"a.hv"}, ":e c:\\varisk\\tmp\\wn000.hv<Enter>", "", ""},
    };
    for (const auto& c : cases) {
        DriveTree tree;
        std::string text;
        for (int i = 1; i <= 12; ++i) text += "l" + std::to_string(i) + "\r\n";
        tree.write("a.hv", text);
        fs::copy_file(tree.path("a.hv"), tree.root() + "/drives/c/varisk/tmp/wn000.hv");
        const Screen s = tree.run("pcwen", c.arguments, c.keys);
        if (!c.error.empty()) {
            EXPECT_TRUE(showsError(s, c.error)) << c.keys << "\n" << s.dump();
        }
        if (c.message != "-") {
            EXPECT_EQ(s.rows[23], c.message) << c.keys << "\n" << s.dump();
        }
    }
}

TEST(Files, ModifiedFlagRules) {
    DriveTree tree;
    tree.write("a.hv", "x\r\ny\r\n");
    struct Case {
        std::string keys;
        bool refused;  // the final q answers "?no write"
    };
    const std::vector<Case> cases = {
        {"q", false},
        {":r a.hv<Enter>q", true},
        {":r missing.hv<Enter>q", false},  // nothing read, nothing changed
        {":f b.hv<Enter>q", true},
        {":r a.hv<Enter>:1,2w c.hv<Enter>q", true},  // a partial write keeps the flag
        {":r a.hv<Enter>:w c.hv<Enter>q", false},
        {":r a.hv<Enter>:w nodir\\c.hv<Enter>q", true},
        {":r a.hv<Enter>:e b.hv<Enter>q", false},  // the very next command goes ahead
        {"dqq", false},
        {"dq/y<Enter>q", true},  // a command in between: refused again
        {"dq/y<Enter>qq", false},
        {"d:e b.hv<Enter>=q", true},
    };
    for (const auto& c : cases) {
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_EQ(s.status, c.refused ? 3 : 0) << c.keys << "\n" << s.dump();
        if (c.refused) {
            EXPECT_TRUE(showsError(s, "?no write")) << c.keys;
        }
    }
}

// Part of the text written over the text's own file: the file no longer holds the text, so the
// text counts as changed and "q" refuses once. Written to another file, the flag stays.
TEST(Files, PartialWriteOverItsOwnFileKeepsTheTextModified) {
    std::string twenty, three;
    for (int i = 1; i <= 20; ++i) twenty += "l" + std::to_string(i) + "\r\n";
    for (int i = 1; i <= 3; ++i) three += "l" + std::to_string(i) + "\r\n";
    struct Case {
        std::string keys;
        std::string onDisk;  // a.hv afterwards
        bool refused;        // the final q answers "?no write"
    };
    const std::vector<Case> cases = {
        {"m<Down><Down>wq", three, true},      {":1,3w<Enter>q", three, true},
        {":1,3w ./a.hv<Enter>q", three, true},  // another name of the same file
        {":1,3w b.hv<Enter>q", twenty, false}, {":1,3w<Enter>:w<Enter>q", twenty, false},
    };
    for (const auto& c : cases) {
        DriveTree tree;
        tree.write("a.hv", twenty);
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_EQ(tree.read("a.hv"), c.onDisk) << c.keys;
        EXPECT_EQ(s.status, c.refused ? 3 : 0) << c.keys << "\n" << s.dump();
        if (c.refused) {
            EXPECT_TRUE(showsError(s, "?no write")) << c.keys << "\n" << s.dump();
            EXPECT_EQ(s.rows[23], "a.hv") << c.keys;
        }
    }
}

// Each run claims a work number of its own. A lock file that cannot be opened (another user's,
// here a directory in its place) is passed over, so the run does not share that number's work
// files; with no number to claim the run says so and ends before touching any work file.
TEST(Files, WorkNumberClaims) {
    DriveTree tree;
    const std::string tmp = tree.root() + "/drives/c/varisk/tmp/";
    fs::create_directory(tmp + "wn000.lck");
    tree.write("a.hv", "x\r\n");
    std::ofstream(tmp + "wn000.exe") << "another session's program";
    const Screen s = tree.run("pcwen", {"a.hv"}, "q");
    EXPECT_EQ(s.status, 0) << s.dump();
    EXPECT_TRUE(fs::exists(tmp + "wn001.lck"));
    if (toolsBuilt()) {
        EXPECT_TRUE(fs::exists(tmp + "wn000.exe")) << "quit removed another session's program";
    }

    for (int n = 1; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "wn%03d.lck", n);
        fs::remove(tmp + name);
        fs::create_directory(tmp + name);
    }
    const Screen none = tree.run("pcwen", {"a.hv"}, "q");
    EXPECT_EQ(none.status, 1) << none.dump();
    EXPECT_EQ(none.errors, "Cannot claim a work file number in c:\\varisk\\tmp\n");
    EXPECT_EQ(none.rows[0], "") << "the terminal was not taken";
    EXPECT_TRUE(fs::exists(tmp + "wn000.exe"));
    EXPECT_EQ(tree.read("a.hv"), "x\r\n");
}

// What is not a file or a device is refused at once, not waited on: a named pipe (no writer or
// reader will ever come), a socket, a directory. The null device reads as empty and takes any
// write.
TEST(Files, PipesSocketsAndDirectoriesAreRefusedAtOnce) {
    DriveTree tree;
    tree.write("a.hv", "x\r\ny\r\n");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0644), 0);
    fs::create_directory(tree.path("dir"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sockPath = tree.path("sock");
    ASSERT_LT(sockPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, sockPath.c_str(), sockPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::vector<std::string> arguments;
        std::string keys;
        std::string error;    // on the command row
        std::string message;  // on row 23, "-" for anything
    };
    const std::vector<Case> cases = {
        {{"pipe"}, "", "?can't read file", ""},
        {{"a.hv"}, ":e pipe<Enter>", "?can't read file", ""},
        {{"a.hv"}, ":r pipe<Enter>", "?can't read file", "-"},
        {{"a.hv"}, ":w pipe<Enter>", "?can't write file", "-"},
        {{"a.hv"}, ":r sock<Enter>", "?can't read file", "-"},
        {{"a.hv"}, ":w sock<Enter>", "?can't write file", "-"},
        {{"dir"}, "", "?can't read file", ""},
        {{"a.hv"}, ":e dir<Enter>", "?can't read file", ""},
        {{"a.hv"}, ":w dir<Enter>", "?can't write file", "-"},
        {{"a.hv"}, ":r nul<Enter>", "", "nul : 0 lines"},
        {{"a.hv"}, ":w nul<Enter>", "", "nul : 2 lines"},
    };
    for (const auto& c : cases) {
        const Screen s = tree.run("pcwen", c.arguments, c.keys);
        EXPECT_EQ(s.status, 3) << c.keys << "\n" << s.dump();
        if (!c.error.empty()) {
            EXPECT_TRUE(showsError(s, c.error)) << c.keys << "\n" << s.dump();
        } else {
            EXPECT_EQ(s.rows[22].find('?'), std::string::npos) << c.keys << "\n" << s.dump();
        }
        if (c.message != "-") {
            EXPECT_EQ(s.rows[23], c.message) << c.keys << "\n" << s.dump();
        }
    }
    EXPECT_EQ(tree.read("a.hv"), "x\r\ny\r\n");
    EXPECT_TRUE(fs::is_fifo(tree.path("pipe")));
    EXPECT_TRUE(fs::is_directory(tree.path("dir")));
    ::close(sock);
}

// Temporary files that the file's replacement left in the work directory.
std::vector<std::string> temporaryFiles(const DriveTree& tree, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(tree.work())) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("." + name + ".", 0) == 0) found.push_back(file);
    }
    return found;
}

// Under a file-size limit a write that goes past it is an ordinary failed write: the old file
// stays, the temporary file goes, the session goes on. A signal that ends the program while it
// writes waits until the temporary file is gone.
TEST(Files, FileSizeLimitAndSignalsWhileWriting) {
    DriveTree tree;
    tree.write("a.hv", "one\r\ntwo\r\n");
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "a line of text long enough to count\r\n";
    tree.write("big.hv", big);
    const Screen s = tree.run("pcwen", {"a.hv"}, ":r big.hv<Enter>:w<Enter>", {}, 100000);
    EXPECT_EQ(s.status, 3) << "the session went on to wait for keys\n" << s.dump();
    EXPECT_TRUE(showsError(s, "?can't write file")) << s.dump();
    EXPECT_EQ(tree.read("a.hv"), "one\r\ntwo\r\n");
    EXPECT_EQ(temporaryFiles(tree, "a.hv"), std::vector<std::string>{});

    std::string huge;
    for (int i = 0; i < 1000000; ++i) huge += "line " + std::to_string(i) + " of a long text\r\n";
    tree.write("huge.hv", huge);
    std::string keys;
    for (int i = 0; i < 20; ++i) keys += ":w<Enter>";
    for (int signal : {SIGTERM, SIGHUP}) {
        bool caught = false;  // the signal was sent while a temporary file existed
        const Screen killed = tree.run("pcwen", {"huge.hv"}, keys, {}, 0, 0, [&](int pid) {
            for (;;) {
                if (!temporaryFiles(tree, "huge.hv").empty()) {
                    ::kill(pid, signal);
                    caught = true;
                    return;
                }
                siginfo_t info{};
                if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
                        0 &&
                    info.si_pid != 0)
                    return;  // ended before a write was seen
            }
        });
        ASSERT_TRUE(caught) << "signal " << signal << "\n" << killed.dump();
        EXPECT_EQ(killed.status, 128 + signal);
        EXPECT_EQ(temporaryFiles(tree, "huge.hv"), std::vector<std::string>{}) << signal;
        EXPECT_TRUE(tree.read("huge.hv") == huge) << "the file is whole, signal " << signal;
    }
}

// Reading something without end (the zero device, a huge file with no line feed) under an
// address-space limit: the line is read in pieces, the text fills what memory the run has,
// "?out of space" is shown and the session goes on with what it holds, its memory usable again.
TEST(Files, RunningOutOfMemoryIsOutOfSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#endif
    constexpr long limit = 256L << 20;
    DriveTree tree;
    tree.write("a.hv", "first\r\nsecond\r\n");
    { std::ofstream(tree.path("huge.bin")); }
    fs::resize_file(tree.path("huge.bin"), 600L << 20);  // sparse: no line feed in 600 MB
    struct Case {
        std::vector<std::string> arguments;
        std::string keys;
        std::string error;  // on the command row, or ""
        std::string row0;   // the window's first row, "-" for anything
        std::string b;      // b.hv afterwards
    };
    const std::vector<Case> cases = {
        {{"/dev/zero"}, "", "?out of space", "-", ""},
        {{"huge.bin"}, "", "?out of space", "-", ""},
        {{"a.hv"}, ":e /dev/zero<Enter>", "?out of space", "-", ""},
        // The text read so far is kept, and can be written.
        {{"a.hv"}, ":r /dev/zero<Enter>:1w b.hv<Enter>", "", "first", "first\r\n"},
        {{"/dev/zero"}, ":e a.hv<Enter>", "", "first", ""},
    };
    for (const auto& c : cases) {
        fs::remove(tree.path("b.hv"));
        const Screen s = tree.run("pcwen", c.arguments, c.keys, {}, 0, limit);
        EXPECT_EQ(s.status, 3) << c.keys << "\n" << s.dump();
        if (!c.error.empty()) {
            EXPECT_TRUE(showsError(s, c.error)) << c.keys << "\n" << s.dump();
        }
        if (c.row0 != "-") {
            EXPECT_EQ(s.text(0), c.row0) << c.keys << "\n" << s.dump();
        }
        EXPECT_EQ(tree.read("b.hv"), c.b) << c.keys;
    }
}

TEST(Files, AlternateFileName) {
    DriveTree tree;
    tree.write("a.hv", "first a\r\n");
    tree.write("b.hv", "first b\r\n");
    struct Case {
        std::string keys, shown;
    };
    const std::vector<Case> cases = {
        {":e b.hv<Enter>", "first b"},
        {":e b.hv<Enter>:e<Enter>", "first a"},
        {":e b.hv<Enter>:e<Enter>:e<Enter>", "first b"},
        {":r b.hv<Enter>:e b.hv<Enter>:e<Enter>", "first b"},  // refused, then the named file
    };
    for (const auto& c : cases) {
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_EQ(s.text(0), c.shown) << c.keys << "\n" << s.dump();
    }
}

TEST(Files, WriteReplacesSafely) {
    DriveTree tree;
    tree.write("a.hv", "one\r\ntwo\r\n");
    ::chmod(tree.path("a.hv").c_str(), 0640);
    tree.write("real.hv", "old\r\n");
    fs::create_symlink("real.hv", tree.path("link.hv"));

    tree.run("pcwen", {"a.hv"}, ":r a.hv<Enter>:w<Enter>");
    EXPECT_EQ(tree.read("a.hv"), "one\r\none\r\ntwo\r\ntwo\r\n");
    EXPECT_EQ(fs::status(tree.path("a.hv")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    tree.run("pcwen", {"link.hv"}, ":r a.hv<Enter>:w<Enter>");
    EXPECT_TRUE(fs::is_symlink(tree.path("link.hv")));
    EXPECT_EQ(tree.read("real.hv"), "old\r\none\r\none\r\ntwo\r\ntwo\r\n");

    // A write that fails part way (the file size limit) keeps the old file and the flag.
    std::string big;
    for (int i = 0; i < 2000; ++i)
        big += "a fairly ordinary line of text " + std::to_string(i) + "\r\n";
    tree.write("big.hv", big);
    const Screen s = tree.run("pcwen", {"a.hv"}, ":r big.hv<Enter>:w<Enter>q", {}, 30000);
    EXPECT_TRUE(showsError(s, "?no write")) << s.dump();
    EXPECT_EQ(tree.read("a.hv"), "one\r\none\r\ntwo\r\ntwo\r\n");
    for (const auto& entry : fs::directory_iterator(tree.work()))
        EXPECT_EQ(entry.path().filename().string().rfind(".a.hv", 0), std::string::npos)
            << "no temporary file is left: " << entry.path();
}

TEST(Files, ProgramFileKeptBesideSource) {
    DriveTree tree;
    if (!fs::exists(testing::binDirectory() + "/rm.com") ||
        !fs::exists(testing::binDirectory() + "/cp.com"))
        GTEST_SKIP() << "rm.com and cp.com are not built";
    const std::string work = tree.root() + "/drives/c/varisk/tmp/wn000.exe";
    auto workProgram = [&] {
        std::ifstream in(work);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    tree.write("p.hv", "x\r\n");
    tree.write("orig.exe", "program");
    fs::create_hard_link(tree.path("orig.exe"), tree.path("p.exe"));

    // Not older than the source: it becomes the work program.
    tree.run("pcwen", {"p.hv"}, "");
    EXPECT_EQ(workProgram(), "program");
    // Quitting puts the work program back beside the source as a new file.
    EXPECT_EQ(tree.run("pcwen", {"p.hv"}, "q").status, 0);
    EXPECT_EQ(tree.read("p.exe"), "program");
    EXPECT_FALSE(fs::equivalent(tree.path("p.exe"), tree.path("orig.exe")));
    EXPECT_FALSE(fs::exists(work)) << "quit removes the work program";

    // An older program file is not taken, and quitting leaves it alone.
    tree.write("p.exe", "stale");
    fs::last_write_time(tree.path("p.exe"),
                        fs::last_write_time(tree.path("p.hv")) - std::chrono::hours(1));
    EXPECT_EQ(tree.run("pcwen", {"p.hv"}, "q").status, 0);
    EXPECT_EQ(tree.read("p.exe"), "stale");
    EXPECT_FALSE(fs::exists(work));
}

bool toolsBuilt() {
    return fs::exists(testing::binDirectory() + "/rm.com") &&
           fs::exists(testing::binDirectory() + "/cp.com");
}

// A program file name with a blank or a redirection word in it is one file to rm and cp: the
// files its pieces would name are left alone, and nothing is redirected.
TEST(Files, ProgramFileNameStaysOneWord) {
    if (!toolsBuilt()) GTEST_SKIP() << "rm.com and cp.com are not built";
    struct Case {
        std::string source, program;
        std::vector<std::string> bystanders;  // what the pieces of the name would name
    };
    const std::vector<Case> cases = {
        {"my prog.hv", "my prog.exe", {"my", "prog.exe"}},
        {"a > b.hv", "a > b.exe", {"a", "b.exe"}},
    };
    for (const auto& c : cases) {
        DriveTree tree;
        tree.write("p.hv", "x\r\n");
        tree.write("p.exe", "program");  // current: "e" takes it as the work program
        tree.write(c.program, "old");
        for (const std::string& name : c.bystanders) tree.write(name, "unrelated");
        // Renamed with "f", the program stays current; the second "q" quits.
        const Screen s = tree.run("pcwen", {"p.hv"}, ":f " + c.source + "<Enter>qq");
        EXPECT_EQ(s.status, 0) << c.source << "\n" << s.dump();
        EXPECT_EQ(tree.read(c.program), "program") << c.source;
        for (const std::string& name : c.bystanders)
            EXPECT_EQ(tree.read(name), "unrelated") << c.source << ": " << name;
    }
}

// A temporary directory with a blank in its name holds the work files whole.
TEST(Files, TemporaryDirectoryWithBlank) {
    if (!toolsBuilt()) GTEST_SKIP() << "rm.com and cp.com are not built";
    DriveTree tree;
    fs::create_directories(tree.root() + "/drives/c/my tmp");
    const std::string work = tree.root() + "/drives/c/my tmp/wn000.exe";
    // The halves of the split work program name: c:\my, and tmp\wn000.exe here.
    const std::string driveFile = tree.root() + "/drives/c/my";
    std::ofstream(driveFile) << "unrelated";
    fs::create_directories(tree.path("tmp"));
    tree.write("tmp/wn000.exe", "unrelated");
    tree.write("p.hv", "x\r\n");
    tree.write("orig.exe", "program");
    fs::create_hard_link(tree.path("orig.exe"), tree.path("p.exe"));
    const std::vector<std::string> environment = {"HVCTMP=c:\\my tmp"};
    auto contents = [](const std::string& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    tree.run("pcwen", {"p.hv"}, "", environment);
    EXPECT_EQ(contents(work), "program") << "edit copies the program file to the work program";
    // Quitting puts the work program back beside the source as a new file.
    EXPECT_EQ(tree.run("pcwen", {"p.hv"}, "q", environment).status, 0);
    EXPECT_EQ(tree.read("p.exe"), "program");
    EXPECT_FALSE(fs::equivalent(tree.path("p.exe"), tree.path("orig.exe")));
    EXPECT_FALSE(fs::exists(work)) << "quit removes the work program";
    EXPECT_EQ(tree.read("tmp/wn000.exe"), "unrelated");
    EXPECT_EQ(contents(driveFile), "unrelated");
}

}  // namespace
}  // namespace editor
