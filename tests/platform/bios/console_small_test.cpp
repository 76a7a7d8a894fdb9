// The console backend at a terminal smaller than 80x25, in a real terminal (a tmux pane): the
// notice says the size the terminal has and the size needed, other keys are not delivered, and
// q or Ctrl-C ends the program there with the terminal given back to the shell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool tmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A pane of `columns` x `rows` on a tmux server of its own, running the demo program followed by
// `shellTail` in the pane's shell command; the server is killed at the end.
class SmallPane {
public:
    SmallPane(int columns, int rows, const std::string& shellTail)
        : tmux_("env -u TMUX tmux -L hvsmall" + std::to_string(getpid()) + "-" +
                std::to_string(panes_++) + " -f /dev/null -u ") {
        run(tmux_ + "new-session -d -s t -x " + std::to_string(columns) + " -y " +
            std::to_string(rows) +
            " \"env LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 '" + BIOS_CONSOLE_DEMO +
            "'" + shellTail + "\"");
    }
    ~SmallPane() { run(tmux_ + "kill-server 2>/dev/null"); }
    SmallPane(const SmallPane&) = delete;
    SmallPane& operator=(const SmallPane&) = delete;

    std::vector<std::string> rows() {
        std::istringstream text(run(tmux_ + "capture-pane -p -t t"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        lines.resize(25);
        return lines;
    }
    void send(const std::string& keys) { run(tmux_ + "send-keys -t t " + keys); }
    void resize(int columns, int rows) {
        run(tmux_ + "resize-window -t t -x " + std::to_string(columns) + " -y " +
            std::to_string(rows));
    }
    // Waits (up to ten seconds) until some row starts with `start`.
    bool waitForAnyRow(const std::string& start) {
        for (int tries = 0; tries < 200; ++tries) {
            for (const std::string& row : rows())
                if (row.starts_with(start)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool waitForRow(int row, const std::string& start) {
        for (int tries = 0; tries < 200; ++tries) {
            if (rows()[row].starts_with(start)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    static inline int panes_ = 0;
    std::string tmux_;
};

// The words of the rows, for reading "stty -a".
std::set<std::string> words(const std::vector<std::string>& rows) {
    std::set<std::string> out;
    for (const std::string& row : rows) {
        std::istringstream line(row);
        for (std::string word; line >> word;)
            out.insert(word.back() == ';' ? word.substr(0, word.size() - 1) : word);
    }
    return out;
}

TEST(ConsoleSmallTerminal, QOrCtrlCQuitsAtTheNoticeAndGivesTheTerminalBack) {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    for (const char* quitKey : {"q", "C-c"}) {
        SmallPane pane(80, 24, "; echo EXIT \\$?.; stty -a; echo STTY-DONE; sleep 30");
        ASSERT_TRUE(pane.waitForRow(0, "Terminal too small: 80x25 needed"))
            << quitKey << testing::PrintToString(pane.rows());
        std::vector<std::string> rows = pane.rows();
        EXPECT_EQ(rows[1], "This terminal is 80x24.") << testing::PrintToString(rows);
        EXPECT_EQ(rows[2], "Make it larger, or press q or Ctrl-C to quit.");
        EXPECT_EQ(rows[3], "");  // nothing typed yet, so nothing can be lost

        pane.send(quitKey);
        ASSERT_TRUE(pane.waitForAnyRow("EXIT 1."))
            << quitKey << testing::PrintToString(pane.rows());
        EXPECT_TRUE(pane.waitForAnyRow("Terminal too small: 80x25 needed (this one is 80x24)"))
            << quitKey << testing::PrintToString(pane.rows());
        ASSERT_TRUE(pane.waitForAnyRow("STTY-DONE")) << testing::PrintToString(pane.rows());
        const std::set<std::string> modes = words(pane.rows());
        for (const char* mode : {"icanon", "isig", "echo", "icrnl"})
            EXPECT_TRUE(modes.count(mode))
                << quitKey << ": " << mode << " in " << testing::PrintToString(pane.rows());
    }
}

TEST(ConsoleSmallTerminal, OtherKeysWaitForALargerTerminal) {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    SmallPane pane(70, 30, "; echo EXIT \\$?.; sleep 30");
    ASSERT_TRUE(pane.waitForRow(0, "Terminal too small: 80x25 needed"))
        << testing::PrintToString(pane.rows());
    EXPECT_EQ(pane.rows()[1], "This terminal is 70x30.");

    // Keys typed at the notice are not delivered: the first key the program sees is the one
    // typed once the screen is shown.
    pane.send("a");
    pane.send("x");
    pane.resize(80, 25);
    ASSERT_TRUE(pane.waitForRow(0, "Hello")) << testing::PrintToString(pane.rows());
    pane.send("b");
    ASSERT_TRUE(pane.waitForRow(20, "after scroll")) << testing::PrintToString(pane.rows());
    EXPECT_EQ(pane.rows()[1], "key 3062") << testing::PrintToString(pane.rows());

    // Once keys have been delivered, the notice warns that quitting there writes nothing.
    pane.resize(80, 20);
    ASSERT_TRUE(pane.waitForRow(1, "This terminal is 80x20."))
        << testing::PrintToString(pane.rows());
    EXPECT_EQ(pane.rows()[3], "Quitting here writes nothing: changes not written are lost.");
    pane.send("q");
    EXPECT_TRUE(pane.waitForAnyRow("EXIT 1.")) << testing::PrintToString(pane.rows());
}

}  // namespace
