// pcwen and tiwen run headless: start-up, the movement and display commands and the window
// rows they leave, quitting.
#include <gtest/gtest.h>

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

// The marker of the current line and the border character, as the UTF-8 text that the rows of a
// Screen are compared with.
const std::string currentMarker = "\u25BA";
const std::string border = "\u2588";

std::string numberedLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// Finds the window row, 0 to 20, that carries the current-line marker, either the graphic one or
// the ">" of the plain scheme. Returns -1 when no row has it.
int currentRow(const Screen& s) {
    for (int r = 0; r < 21; ++r)
        if (s.marker(r) == currentMarker || s.marker(r) == ">") return r;
    return -1;
}

// A run whose keys end without a quit has status 3; one that quits has status 0. Row 23 takes
// messages, and window rows past the text show the border alone.
TEST(Screens, StartUpWithoutFileShowsBanner) {
    DriveTree tree;
    for (const std::string program : {"pcwen", "tiwen"}) {
        const Screen s = tree.run(program, {}, "");
        EXPECT_EQ(s.status, 3) << program;
        EXPECT_EQ(s.rows[23].rfind("WEN Halvern Programming Environment", 0), 0u) << s.dump();
        EXPECT_NE(s.rows[23].find("Type 'h' for help"), std::string::npos);
        for (int r = 0; r < 21; ++r) EXPECT_EQ(s.rows[r], border) << program << " row " << r;
        EXPECT_EQ(s.cursorRow, 0);
        EXPECT_EQ(s.cursorColumn, 0);
    }
}

TEST(Screens, StartUpWithFileShowsTextAndReport) {
    DriveTree tree;
    tree.write("a.hv", numberedLines(3));
    const Screen s = tree.run("pcwen", {"a.hv"}, "");
    EXPECT_EQ(s.marker(0), currentMarker) << s.dump();
    EXPECT_EQ(s.text(0), "line 1");
    EXPECT_EQ(s.text(2), "line 3");
    EXPECT_EQ(s.rows[3], border);
    EXPECT_EQ(s.rows[23], "a.hv : 3 lines");
}

TEST(Screens, MovementCommands) {
    struct Case {
        std::string keys;
        int current, row, top;  // current line, its window row, line shown on row 0
    };
    // "<lt>" stands for the "<" key, since a plain "<" opens a key name.
    const std::vector<Case> cases = {
        {"<Down>", 2, 1, 1},
        {"<Enter><Enter><Up>", 2, 1, 1},
        {"<Up>", 1, 0, 1},
        {">", 12, 11, 1},
        {">>", 23, 18, 5},
        {":$<Enter>", 60, 9, 51},
        {":$<Enter><Enter>", 60, 9, 51},
        {":30<Enter>[", 30, 0, 30},
        {":30<Enter>]", 30, 20, 10},
        {":5<Enter><lt>", 1, 0, 1},
        {":55<Enter>>", 60, 14, 46},
        {":21<Enter><Down>", 22, 20, 2},
        {":21<Enter><Down><Up><Up>", 20, 18, 2},
        {":44<Enter>:23<Enter>", 23, 0, 23},
        {":44<Enter>:25;<Enter>", 25, 0, 25},
        {":40<Enter>:+3<Enter>", 43, 20, 23},
        {"+++", 4, 3, 1},
    };
    // One tree serves all runs: each run starts the program afresh, and these keys do not change
    // the file.
    DriveTree tree;
    tree.write("a.hv", numberedLines(60));
    for (const auto& c : cases) {
        for (const std::string program : {"pcwen", "tiwen"}) {
            const Screen s = tree.run(program, {"a.hv"}, c.keys);
            const int row = currentRow(s);
            EXPECT_EQ(row, c.row) << program << " " << c.keys << "\n" << s.dump();
            // Without a marked row there is no valid index for the checks below, and EXPECT_EQ
            // does not stop the test.
            if (row < 0) continue;
            EXPECT_EQ(s.text(row), "line " + std::to_string(c.current)) << c.keys;
            EXPECT_EQ(s.text(0), "line " + std::to_string(c.top)) << c.keys << "\n" << s.dump();
            EXPECT_EQ(s.cursorRow, row) << c.keys;
            EXPECT_EQ(s.cursorColumn, 0) << c.keys;
        }
    }
}

// Row 22 shows the command and its error, row 23 the answer. The error text begins at column 66,
// counted from 0: one character for the command and then 65 blanks. A control key that is refused
// shows as "!".
TEST(Screens, DisplayCommands) {
    DriveTree tree;
    tree.write("a.hv", numberedLines(30));
    struct Case {
        std::string keys;
        int row;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {":7=<Enter>", 23, "7"},
        {"=", 23, "1"},
        {"V", 23, "WEN Halvern Programming Environment  V5.3  Made by the Halvern project"},
        {"V", 22, "V"},
        {"k", 22, "k" + std::string(65, ' ') + "?bad command"},
        {"<C-a>", 22, "!" + std::string(65, ' ') + "?bad command"},
        {"#zGI<C-z><F1><Esc><Left>", 22, "I"},
        {"#zGI<C-z><F1><Esc><Left>", 0, currentMarker + " line 1"},
        {":3,1=<Enter>", 23, "3"},
        {"X", 0, currentMarker + " line 1"},
    };
    for (const auto& c : cases) {
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_EQ(s.rows[c.row], c.expected) << c.keys << "\n" << s.dump();
    }
}

// Four presses of Alt-c reach the plain scheme, which draws with ASCII characters, and a fifth
// returns to the first one.
TEST(Screens, ColourSchemesAndRedraw) {
    DriveTree tree;
    tree.write("a.hv", numberedLines(3));
    const Screen start = tree.run("pcwen", {"a.hv"}, "<C-r>");
    EXPECT_EQ(start.rows[0], currentMarker + " line 1");
    // The half block takes three bytes in UTF-8, so the row is put together by appending; the "-"
    // of the plain scheme is one byte and can use the repeat constructor.
    EXPECT_EQ(
        start.rows[21], std::string() + [] {
            std::string s;
            for (int i = 0; i < 79; ++i) s += "\u2580";
            return s;
        }());
    const Screen plain = tree.run("pcwen", {"a.hv"}, "<Alt-c><Alt-c><Alt-c><Alt-c>");
    EXPECT_EQ(plain.rows[0], "> line 1") << plain.dump();
    EXPECT_EQ(plain.rows[1], "| line 2");
    EXPECT_EQ(plain.rows[3], "|");
    EXPECT_EQ(plain.rows[21], std::string(79, '-'));
    const Screen back = tree.run("pcwen", {"a.hv"}, "<Alt-c><Alt-c><Alt-c><Alt-c><Alt-c>");
    EXPECT_EQ(back.rows, start.rows);
    // The rows alone would not show a difference in colour, so the attributes are compared too.
    EXPECT_EQ(back.attrs, start.attrs);
}

TEST(Screens, Quitting) {
    DriveTree tree;
    tree.write("a.hv", numberedLines(3));
    for (const std::string keys : {"q", "Q", ":q<Enter>"}) {
        const Screen s = tree.run("pcwen", {"a.hv"}, keys);
        EXPECT_EQ(s.status, 0) << keys;
        EXPECT_EQ(s.text(0), "line 1") << "the screen is written at the end\n" << s.dump();
        EXPECT_EQ(s.rows[24], "") << keys;
    }
    // Q on an empty buffer does not quit; q does.
    const Screen empty = tree.run("pcwen", {}, "Q");
    EXPECT_EQ(empty.status, 3);
    EXPECT_NE(empty.rows[22].find("?no lines in file"), std::string::npos);
    EXPECT_EQ(tree.run("pcwen", {}, "q").status, 0);
    // While marking, Q is refused like any command that does not act on the marked lines.
    const Screen marking = tree.run("pcwen", {"a.hv"}, "mQ");
    EXPECT_EQ(marking.status, 3) << marking.dump();
    EXPECT_NE(marking.rows[22].find("?marking ('m' to cancel)"), std::string::npos);
    // A changed text is refused once.
    const Screen refused = tree.run("pcwen", {"a.hv"}, ":f b.hv<Enter>q");
    EXPECT_EQ(refused.status, 3);
    EXPECT_NE(refused.rows[22].find("?no write"), std::string::npos) << refused.dump();
    EXPECT_EQ(refused.rows[23], "b.hv");
    // A second q straight after the refusal quits, without a write in between.
    EXPECT_EQ(tree.run("pcwen", {"a.hv"}, ":f b.hv<Enter>qq").status, 0);
}

// Changes the drive letter inside a copy of the program and checks that the work files follow it.
TEST(Screens, InstallPathIsOnePatchableString) {
    namespace fs = std::filesystem;
    DriveTree tree;
    std::ifstream in(testing::binDirectory() + "/pcwen", std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = "c:\\varisk";
    const auto at = image.find(path);
    // Stops here if the path is not found, because `at` is used as an index below.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(image.find(path, at + 1), std::string::npos) << "the install path appears once";
    // One byte replaces another, so the length and every offset in the program image stay the
    // same.
    image[at] = 'd';
    const std::string patched = tree.root() + "/wen";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the copy is run.
    std::ofstream(patched, std::ios::binary) << image;
    // A newly written file has no execute permission, so the copy could not be started without
    // this.
    fs::permissions(patched, fs::perms::owner_all);
    // The directory tree under the new drive letter is made before the run, so the work files have
    // a place to go.
    fs::create_directories(tree.root() + "/drives/d/varisk/tmp");

    const Screen s = tree.run(patched, {}, "");
    EXPECT_EQ(s.status, 3) << s.dump();
    EXPECT_TRUE(fs::exists(tree.root() + "/drives/d/varisk/tmp/wn000.lck"))
        << "the work files are in the patched drive's install directory";
    // Checks the old drive as well, so that a lock file written in both places would not pass.
    EXPECT_FALSE(fs::exists(tree.root() + "/drives/c/varisk/tmp/wn000.lck"));
}

}  // namespace
}  // namespace editor
