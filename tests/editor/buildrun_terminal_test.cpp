// The build and run commands of pcwen and tiwen in a real terminal: tmux runs them in an 80x25
// pane with the real stand-ins (hvc.com, hvp.com) or small scripts in place of the outside
// programs, keys are sent to it and the pane is read back at each step; at the end the
// terminal must be left as it was found. Skipped when tmux is not installed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "headless.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// Runs a program without a shell; its standard output.
std::string capture(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    ::close(pipeFds[0]);
    int status;
    ::waitpid(pid, &status, 0);
    return out;
}

bool haveTmux() { return capture({"tmux", "-V"}).rfind("tmux", 0) == 0; }

// One tmux server of its own with one 80x25 pane.
class Pane {
public:
    Pane(const std::string& command, const std::string& directory)
        : socket_("wenbuild" + std::to_string(::getpid()) + "-" + std::to_string(panes_++)) {
        capture({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "w", "-x",
                 "80", "-y", "25", "-c", directory, command});
    }
    ~Pane() { capture({"tmux", "-L", socket_, "kill-server"}); }

    void keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args = {"tmux", "-L", socket_, "send-keys", "-t", "w"};
        args.insert(args.end(), keys.begin(), keys.end());
        capture(args);
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        const std::string text = capture({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "w"});
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string row = text.substr(start, end - start);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            out.push_back(row);
            start = end + 1;
        }
        out.resize(25);
        return out;
    }
    std::string text() {
        std::string all;
        for (const auto& r : rows()) all += r + "\n";
        return all;
    }
    template <typename P>
    bool waitFor(P predicate) {
        for (int i = 0; i < 100; ++i) {
            if (predicate(rows())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool waitForText(const std::string& needle) {
        return waitFor([&](const std::vector<std::string>& r) {
            for (const auto& row : r)
                if (row.find(needle) != std::string::npos) return true;
            return false;
        });
    }

private:
    static inline int panes_ = 0;
    std::string socket_;
};

bool restored(const std::string& pane) {
    return pane.find("EXITED 0") != std::string::npos &&
           pane.find(" icanon") != std::string::npos && pane.find(" echo ") != std::string::npos;
}

// A program with a syntax error on line 12 ("+ ;").
const char* const counterProgram =
    "{ A counter that stops at its limit. }\r\n"
    "const limit := 10;\r\n"
    "\r\n"
    "var counter : module\r\n"
    "    exports (step);\r\n"
    "\r\n"
    "    var total : signedint := 0;\r\n"
    "\r\n"
    "    procedure step =\r\n"
    "    begin\r\n"
    "        if total < limit then\r\n"
    "            total := total + ;\r\n"
    "        end if;\r\n"
    "    end step;\r\n"
    "end counter;\r\n";

class BuildRunTerminal : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
        tree.write("counter.hv", counterProgram);
    }
    std::string command(const std::string& arguments) {
        return "env HVDRIVES=" + tree.root() +
               "/drives TERM=xterm-256color PATH=" + testing::binDirectory() + ":/usr/bin:/bin " +
               testing::binDirectory() + "/" + GetParam() + " " + arguments +
               "; echo EXITED $?; stty -a; echo STTY-DONE; sleep 60";
    }
    static auto rowIs(int row, std::string text) {
        return [row, text](const std::vector<std::string>& r) { return r[row] == text; };
    }
    static auto rowEndsWith(int row, std::string text) {
        return [row, text](const std::vector<std::string>& r) { return r[row].ends_with(text); };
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

INSTANTIATE_TEST_SUITE_P(Builds, BuildRunTerminal, ::testing::Values("pcwen", "tiwen"));

}  // namespace
}  // namespace editor
