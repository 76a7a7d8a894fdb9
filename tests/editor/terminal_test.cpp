// pcwen and tiwen in a real terminal: tmux runs them in an 80x25 pane, keys are sent to it and
// the pane is read back. Start-up, movement, scrolling at the window's edge, Alt-C, quitting
// with the terminal restored, and the terminal handed to a child program and taken back.
// Skipped when tmux is not installed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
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

class Pane {
public:
    Pane(const std::string& command, const std::string& directory)
        : socket_("wentest" + std::to_string(::getpid()) + "-" + std::to_string(panes_++)) {
        capture({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "w", "-x",
                 "80", "-y", "25", "-c", directory, command});
    }
    ~Pane() { capture({"tmux", "-L", socket_, "kill-server"}); }

    void keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args = {"tmux", "-L", socket_, "send-keys", "-t", "w"};
        args.insert(args.end(), keys.begin(), keys.end());
        capture(args);
    }
    // Each key on its own, so that an escape sequence is never split across reads.
    void keysOneByOne(const std::vector<std::string>& keys) {
        for (const auto& k : keys) {
            this->keys({k});
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        std::string text = capture({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "w"});
        std::size_t start = 0;
        while (start < text.size()) {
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
    // Waits until `predicate` holds for the pane, at most a few seconds.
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
    static inline int panes_ = 0;  // a socket of its own for every pane
    std::string socket_;
};

bool restored(const std::string& pane) {
    return pane.find("EXITED 0") != std::string::npos &&
           pane.find(" icanon") != std::string::npos && pane.find(" echo ") != std::string::npos;
}

class RealTerminal : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
        std::ofstream out(tree.path("b.hv"));
        for (int i = 1; i <= 60; ++i) out << "line " << i << "\r\n";
    }
    std::string command(const std::string& program) {
        return "env HVDRIVES=" + tree.root() +
               "/drives TERM=xterm-256color PATH=" + testing::binDirectory() + ":/usr/bin:/bin " +
               testing::binDirectory() + "/" + program +
               " b.hv; echo EXITED $?; stty -a; echo STTY-DONE; sleep 60";
    }
    testing::DriveTree tree;
};

TEST_P(RealTerminal, StartMoveScrollColoursQuit) {
    Pane pane(command(GetParam()), tree.work());
    ASSERT_TRUE(pane.waitForText("b.hv : 60 lines")) << pane.text();
    EXPECT_EQ(pane.rows()[0], "\u25BA line 1");
    EXPECT_EQ(pane.rows()[20], "\u2588 line 21");

    pane.keysOneByOne({"Down", "Down"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) { return r[2] == "\u25BA line 3"; })) << pane.text();

    // One line past the bottom row: the window scrolls by one.
    pane.keys({":21", "Enter"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) { return r[20] == "\u25BA line 21"; }));
    pane.keysOneByOne({"Down"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return r[0] == "\u2588 line 2" && r[20] == "\u25BA line 22";
    })) << pane.text();

    pane.keys({":$", "Enter"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return r[9] == "\u25BA line 60" && r[10] == "\u2588";
    })) << pane.text();

    // Four schemes on, scheme 0: the plain characters.
    pane.keysOneByOne({"M-c", "M-c", "M-c", "M-c"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return r[9] == "> line 60" && r[0] == "| line 51" && r[21] == std::string(79, '-');
    })) << pane.text();

    pane.keys({"Q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

TEST_P(RealTerminal, QuitCommandRunsChildrenAndRestores) {
    Pane pane(command(GetParam()), tree.work());
    ASSERT_TRUE(pane.waitForText("b.hv : 60 lines")) << pane.text();
    // A program file beside the source: "e" and "q" start rm and cp (when they are built).
    std::ofstream(tree.path("b.exe")) << "program";
    pane.keys({":e b.hv", "Enter"});
    EXPECT_TRUE(pane.waitFor([](const auto& r) { return r[0] == "\u25BA line 1"; }));
    pane.keys({"q"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

INSTANTIATE_TEST_SUITE_P(Builds, RealTerminal, ::testing::Values("pcwen", "tiwen"));

TEST(RealTerminalChild, ChildOutputStaysUntilReturn) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    testing::DriveTree tree;
    {
        std::ofstream child(tree.path("say.com"));
        child << "#!/bin/sh\necho CHILD WROTE THIS\n";
    }
    fs::permissions(tree.path("say.com"), fs::perms::owner_all);
    const std::string driver = testing::binDirectory() + "/../tests/editor_consolechild";
    Pane pane("env HVDRIVES=" + tree.root() + "/drives TERM=xterm-256color " + driver +
                  " say; echo EXITED $?; stty -a; echo STTY-DONE; sleep 60",
              tree.work());
    ASSERT_TRUE(pane.waitForText("before the child")) << pane.text();
    pane.keys({"x"});
    ASSERT_TRUE(pane.waitForText("[Hit return to continue]")) << pane.text();
    const std::string shown = pane.text();
    const auto output = shown.find("CHILD WROTE THIS");
    ASSERT_NE(output, std::string::npos) << shown;
    EXPECT_GT(shown.find("[Hit return to continue]"), output) << "the prompt follows the output";

    pane.keys({"Enter"});
    ASSERT_TRUE(pane.waitForText("child status 0")) << pane.text();
    EXPECT_EQ(pane.text().find("CHILD WROTE THIS"), std::string::npos) << "the screen is redrawn";
    EXPECT_EQ(pane.rows()[21], [] {
        std::string s;
        for (int i = 0; i < 79; ++i) s += "\u2580";
        return s;
    }());
    pane.keys({"x"});
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_TRUE(restored(pane.text())) << pane.text();
}

}  // namespace
}  // namespace editor
