// The console backend in a real terminal: a small program runs in an 80x25 tmux pane, and the
// pane's contents are read back after each key.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/bios/demopane.h"

namespace {

using bios::test::demoCommand;
using tmuxtest::haveTmux;
using tmuxtest::Pane;
using tmuxtest::sttyWords;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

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
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    Pane pane(demoCommand());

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
    pane.keys({"a"});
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
        sent = readFile(output);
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
        pane.keys({k.tmuxKey});
        EXPECT_TRUE(pane.waitForRow(22, k.shown))
            << k.tmuxKey << " shows " << testing::PrintToString(pane.rows()[22]);
    }

    // Around a child program: its output stays visible below the shell's, the prompt follows
    // it, and the key that answers the prompt brings the screen back.
    pane.keys({"c"});
    ASSERT_TRUE(pane.waitFor([](const std::vector<std::string>& r) {
        for (std::size_t i = 0; i + 1 < r.size(); ++i) {
            if (r[i] == "child output" && r[i + 1] == " [Hit return to continue]") return true;
        }
        return false;
    })) << testing::PrintToString(pane.rows());
    pane.keys({"Up"});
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

    pane.keys({"q"});
    EXPECT_TRUE(pane.waitFor(
        [](const std::vector<std::string>& r) { return !r[20].starts_with("after scroll"); }));
}

// The terminal is the shell's again however the program ends: killed while the terminal is
// handed back and keys are read raw, or with its keyboard input at an end (which must end it,
// not leave it waiting for ever).
TEST(ConsoleBackend, GivesTheTerminalBackWhenItEndsAbruptly) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    {
        Pane pane(demoCommand("; echo EXIT $?.; stty -a; echo STTY-DONE; sleep 30"));
        ASSERT_TRUE(pane.waitForRow(0, "Hello")) << testing::PrintToString(pane.rows());
        pane.keys({"a"});
        ASSERT_TRUE(pane.waitForRow(20, "after scroll")) << testing::PrintToString(pane.rows());
        pane.keys({"c"});
        ASSERT_TRUE(pane.waitForAnyRow(" [Hit return to continue]"))
            << testing::PrintToString(pane.rows());
        pane.keys({"k"});
        ASSERT_TRUE(pane.waitForAnyRow("EXIT 143.")) << testing::PrintToString(pane.rows());
        ASSERT_TRUE(pane.waitForAnyRow("STTY-DONE")) << testing::PrintToString(pane.rows());
        const std::set<std::string> modes = sttyWords(pane.rows());
        for (const char* mode : {"icanon", "isig", "echo", "icrnl"}) {
            EXPECT_TRUE(modes.count(mode)) << mode << " in " << testing::PrintToString(pane.rows());
        }
    }
    {
        Pane pane(demoCommand(" < /dev/null 2>&1; echo EXIT $?.; sleep 30"));
        EXPECT_TRUE(pane.waitForAnyRow("Keyboard input ended"))
            << testing::PrintToString(pane.rows());
        EXPECT_TRUE(pane.waitForAnyRow("EXIT 1.")) << testing::PrintToString(pane.rows());
    }
}

}  // namespace
