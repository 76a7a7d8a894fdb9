// The console backend in a real terminal: a small program runs in an 80x25 tmux pane, and the
// pane's contents are read back after each key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

// A tmux server of our own (its own socket, a new one for every pane: a killed server may still
// hold its socket for a moment), killed at the end. `shellTail` follows the program in the
// pane's shell command (a redirection, further commands); it holds no double quote.
class TmuxPane {
public:
    explicit TmuxPane(const std::string& program, const std::string& shellTail = "")
        : tmux_("env -u TMUX tmux -L hvbios" + std::to_string(getpid()) + "-" +
                std::to_string(panes_++) + " -f /dev/null -u ") {
        run(tmux_ +
            "new-session -d -s t -x 80 -y 25 \"env LANG=C.UTF-8 LC_ALL=C.UTF-8 "
            "ASAN_OPTIONS=detect_leaks=0 '" +
            program + "'" + shellTail + "\"");
    }
    ~TmuxPane() { run(tmux_ + "kill-server 2>/dev/null"); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    std::vector<std::string> rows(bool escapes = false) {
        std::istringstream text(run(tmux_ + "capture-pane -p " + (escapes ? "-e " : "") + "-t t"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        lines.resize(25);
        return lines;
    }
    std::string cursor() {
        return run(tmux_ + "display-message -p -t t '#{cursor_y} #{cursor_x}'");
    }
    // Copy what the program writes to the terminal into `file` (empty: stop copying).
    void pipeOutput(const std::string& file) {
        run(tmux_ + "pipe-pane -t t" + (file.empty() ? "" : " -o \"cat >> '" + file + "'\""));
    }
    void send(const std::string& keys) { run(tmux_ + "send-keys -t t " + keys); }
    void resize(int columns, int rows) {
        run(tmux_ + "resize-window -t t -x " + std::to_string(columns) + " -y " +
            std::to_string(rows));
    }

    // Waits (up to ten seconds) until the pane shows what `ready` looks for.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& ready) {
        for (int tries = 0; tries < 200; ++tries) {
            if (ready(rows())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool waitForRow(int row, const std::string& start) {
        return waitFor(
            [&](const std::vector<std::string>& r) { return r[row].starts_with(start); });
    }
    bool waitForAnyRow(const std::string& start) {
        return waitFor([&](const std::vector<std::string>& r) {
            return std::any_of(r.begin(), r.end(),
                               [&](const std::string& line) { return line.starts_with(start); });
        });
    }

private:
    static inline int panes_ = 0;
    std::string tmux_;
};

// The SGR parameters in force where `text` starts on a row captured with escapes.
std::set<int> sgrBefore(const std::string& row, const std::string& text) {
    std::set<int> params;
    std::size_t end = row.find(text);
    for (std::size_t at = row.find("\x1B["); at < end; at = row.find("\x1B[", at + 1)) {
        std::size_t m = row.find('m', at);
        if (m == std::string::npos || m > end) break;
        std::istringstream list(row.substr(at + 2, m - at - 2));
        for (std::string p; std::getline(list, p, ';');) {
            if (p.empty() || p == "0")
                params.clear();
            else
                params.insert(std::stoi(p));
        }
    }
    return params;
}

TEST(ConsoleBackend, ShowsTheScreenScrollsAndDeliversKeysInARealTerminal) {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane(BIOS_CONSOLE_DEMO);

    ASSERT_TRUE(pane.waitForRow(0, "Hello")) << testing::PrintToString(pane.rows());
    std::vector<std::string> rows = pane.rows();
    EXPECT_EQ(rows[1], "\u2588\u25BA\u2580");
    EXPECT_EQ(rows[24], "bottom");
    EXPECT_EQ(pane.cursor(), "5 10\n");
    // Yellow (brown with intensity) on blue.
    std::set<int> sgr = sgrBefore(pane.rows(true)[0], "Hello");
    EXPECT_TRUE(sgr.count(44)) << testing::PrintToString(sgr);
    EXPECT_TRUE(sgr.count(93) || (sgr.count(33) && sgr.count(1))) << testing::PrintToString(sgr);

    // The key makes the program scroll rows 0..20 up by one: the terminal scrolls too, so the
    // output is about one line, not the 18 rows of text again (over 1000 bytes).
    std::string output = testing::TempDir() + "/bios_console_output";
    std::remove(output.c_str());
    pane.pipeOutput(output);
    pane.send("a");
    ASSERT_TRUE(pane.waitForRow(20, "after scroll")) << testing::PrintToString(pane.rows());
    pane.pipeOutput("");
    rows = pane.rows();
    EXPECT_EQ(rows[0], "\u2588\u25BA\u2580");
    EXPECT_EQ(rows[1], "key 1E61");
    EXPECT_EQ(rows[2], "row 03: the quick brown fox jumps over the lazy dog 03");
    EXPECT_EQ(rows[19], "row 20: the quick brown fox jumps over the lazy dog 20");
    EXPECT_EQ(rows[24], "bottom");
    EXPECT_EQ(pane.cursor(), "20 12\n");
    std::string sent;
    for (int tries = 0; tries < 200 && sent.find("after scroll") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sent = run("cat '" + output + "'");
    }
    EXPECT_NE(sent.find("after scroll"), std::string::npos);
    EXPECT_LT(sent.size(), 400u) << testing::PrintToString(sent);

    struct KeyCase {
        const char* tmuxKey;
        const char* shown;
    };
    const KeyCase keys[] = {
        {"Up", "key 4800"},  {"Down", "key 5000"},   {"Left", "key 4B00"},  {"Right", "key 4D00"},
        {"F1", "key 3B00"},  {"F4", "key 3E00"},     {"IC", "key 5200"},    {"DC", "key 5300"},
        {"M-c", "key 2E00"}, {"BSpace", "key 0E08"}, {"Enter", "key 1C0D"}, {"Tab", "key 0F09"},
        {"C-c", "key 2E03"}, {"Escape", "key 011B"}, {"x", "key 2D78"},
    };
    for (const KeyCase& k : keys) {
        pane.send(k.tmuxKey);
        EXPECT_TRUE(pane.waitForRow(22, k.shown))
            << k.tmuxKey << " shows " << testing::PrintToString(pane.rows()[22]);
    }

    // Around a child program: its output stays visible below the shell's, the prompt follows
    // it, and the key that answers the prompt brings the screen back.
    pane.send("c");
    ASSERT_TRUE(pane.waitFor([](const std::vector<std::string>& r) {
        for (std::size_t i = 0; i + 1 < r.size(); ++i) {
            if (r[i] == "child output" && r[i + 1] == " [Hit return to continue]") return true;
        }
        return false;
    })) << testing::PrintToString(pane.rows());
    pane.send("Up");
    EXPECT_TRUE(pane.waitForRow(22, "key 4800")) << testing::PrintToString(pane.rows());
    rows = pane.rows();
    EXPECT_EQ(rows[20], "after scroll");
    EXPECT_EQ(rows[24], "bottom");

    pane.resize(60, 20);
    EXPECT_TRUE(pane.waitForRow(0, "Terminal too small: 80x25 needed"))
        << testing::PrintToString(pane.rows());
    pane.resize(80, 25);
    EXPECT_TRUE(pane.waitForRow(20, "after scroll")) << testing::PrintToString(pane.rows());
    EXPECT_EQ(pane.rows()[0], "\u2588\u25BA\u2580");

    pane.send("q");
    EXPECT_TRUE(pane.waitFor(
        [](const std::vector<std::string>& r) { return !r[20].starts_with("after scroll"); }));
}

// The pane's terminal modes as "stty -a" printed them after the program, one word each.
std::set<std::string> sttyWords(const std::vector<std::string>& rows) {
    std::set<std::string> words;
    for (const std::string& row : rows) {
        std::istringstream line(row);
        for (std::string word; line >> word;)
            words.insert(word.back() == ';' ? word.substr(0, word.size() - 1) : word);
    }
    return words;
}

// The terminal is the shell's again however the program ends: killed while the terminal is
// handed back and keys are read raw, or with its keyboard input at an end (which must end it,
// not leave it waiting for ever).
TEST(ConsoleBackend, GivesTheTerminalBackWhenItEndsAbruptly) {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    {
        TmuxPane pane(BIOS_CONSOLE_DEMO, "; echo EXIT \\$?.; stty -a; echo STTY-DONE; sleep 30");
        ASSERT_TRUE(pane.waitForRow(0, "Hello")) << testing::PrintToString(pane.rows());
        pane.send("a");
        ASSERT_TRUE(pane.waitForRow(20, "after scroll")) << testing::PrintToString(pane.rows());
        pane.send("c");
        ASSERT_TRUE(pane.waitForAnyRow(" [Hit return to continue]"))
            << testing::PrintToString(pane.rows());
        pane.send("k");
        ASSERT_TRUE(pane.waitForAnyRow("EXIT 143.")) << testing::PrintToString(pane.rows());
        ASSERT_TRUE(pane.waitForAnyRow("STTY-DONE")) << testing::PrintToString(pane.rows());
        const std::set<std::string> modes = sttyWords(pane.rows());
        for (const char* mode : {"icanon", "isig", "echo", "icrnl"}) {
            EXPECT_TRUE(modes.count(mode)) << mode << " in " << testing::PrintToString(pane.rows());
        }
    }
    {
        TmuxPane pane(BIOS_CONSOLE_DEMO, " < /dev/null 2>&1; echo EXIT \\$?.; sleep 30");
        EXPECT_TRUE(pane.waitForAnyRow("Keyboard input ended"))
            << testing::PrintToString(pane.rows());
        EXPECT_TRUE(pane.waitForAnyRow("EXIT 1.")) << testing::PrintToString(pane.rows());
    }
}

}  // namespace
