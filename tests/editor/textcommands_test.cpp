// The text commands run headless: append, insert, change with its moves between lines and
// the lines it opens, copy, put back and join, in marking mode too. Each case is run twice:
// once to read the screen its keys leave, once more with ":w" to read the file they leave.
// In process, on an Editor around a scripted keyboard: the commands when the store has no room
// left.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "headless.h"
#include "inprocess.h"
#include "platform/bios/keyscript.h"

namespace editor {
namespace {

using testing::DriveTree;
using testing::Screen;

const std::string currentMarker = "\u25BA";
const std::string border = "\u2588";
const std::vector<std::string> abc = {"one", "two", "three"};

std::string dosText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

std::vector<std::string> dosLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

struct Case {
    std::vector<std::string> start;  // a.hv; empty: no file named
    std::string keys;
    std::vector<std::string> result;  // the text afterwards, as written and as shown
    int current;                      // the current line afterwards
    std::string error;                // the command row's message, or "" for none
    std::string writeKeys = ":w a.hv<Enter>";
};

// The screen shows every line of the result (their first 77 characters) with the current-line
// marker on `current`; written, the file holds the result.
void runCases(const std::vector<Case>& cases, const std::vector<std::string>& programs) {
    for (const Case& c : cases) {
        for (const std::string& program : programs) {
            SCOPED_TRACE(program + " keys " + c.keys);
            DriveTree tree;
            std::vector<std::string> arguments;
            if (!c.start.empty()) {
                tree.write("a.hv", dosText(c.start));
                arguments.push_back("a.hv");
            }
            const Screen s = tree.run(program, arguments, c.keys);
            ASSERT_EQ(s.status, 3) << s.dump();
            for (int row = 0; row < 21; ++row) {
                const auto n = static_cast<std::size_t>(row);
                if (n < c.result.size()) {
                    std::string shown = c.result[n].substr(0, 77);
                    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
                    EXPECT_EQ(s.text(row), shown) << "row " << row << "\n" << s.dump();
                    EXPECT_EQ(s.marker(row) == currentMarker, row + 1 == c.current)
                        << "row " << row << "\n"
                        << s.dump();
                } else {
                    EXPECT_EQ(s.rows[row], border) << "row " << row << "\n" << s.dump();
                }
            }
            if (c.error.empty()) {
                EXPECT_EQ(s.rows[22].find('?'), std::string::npos) << s.dump();
            } else {
                EXPECT_EQ(s.rows[22].substr(s.rows[22].size() - c.error.size()), c.error)
                    << s.dump();
            }
            tree.run(program, arguments, c.keys + c.writeKeys);
            EXPECT_EQ(dosLines(tree.read("a.hv")), c.result);
        }
    }
}

TEST(TextCommands, ChangeAppendInsert) {
    runCases(
        {
            {abc, "cONE<Esc>", {"ONE", "two", "three"}, 1, ""},
            {abc, "<Right>X<Esc>", {"Xne", "two", "three"}, 1, ""},
            {abc, " X<Esc>", {"Xne", "two", "three"}, 1, ""},
            {abc, "<F3>X<C-c>", {"Xne", "two", "three"}, 1, ""},
            {abc, ":2c<Enter>X<Esc>", {"one", "Xwo", "three"}, 2, ""},
            {abc, "anew<Esc>", {"one", "new", "two", "three"}, 2, ""},
            {abc, "inew<Esc>", {"new", "one", "two", "three"}, 1, ""},
            {abc, ":3i<Enter>new<Esc>", {"one", "two", "new", "three"}, 3, ""},
            {abc, ":$a<Enter>new<Esc>", {"one", "two", "three", "new"}, 4, ""},
            // An opened line is kept even when nothing is typed on it.
            {abc, "a<Esc>", {"one", "", "two", "three"}, 2, ""},
            {abc, "cA<Enter>B<Enter>C<Esc>", {"Ane", "B", "C", "two", "three"}, 3, ""},
            // Up and down keep the column; the new line under an indented one is indented.
            {abc, "c<Right><Right>X<Down>Y<Down>Z<Esc>", {"onX", "twoY", "threZ"}, 3, ""},
            {abc, ":3c<Enter><Up>X<Esc>", {"one", "Xwo", "three"}, 2, ""},
            {{"    alpha", "beta"}, "aY<Esc>", {"    alpha", "    Y", "beta"}, 2, ""},
            // Past either end a line is opened: after the last line (indented, column not kept),
            // before line 1 (column kept).
            {{"one", "  two"},
             ":1c<Enter><Right><Right><Right><Right><Down><Down>X<Esc>",
             {"one", "  two", "  X"},
             3,
             ""},
            {abc, "c<Right><Right><Up>X<Esc>", {"  X", "one", "two", "three"}, 1, ""},
            // Left out of column 1 ends the loop: "=" is then a command again.
            {abc, "cX<Left><Left>:2=<Enter>", {"Xne", "two", "three"}, 1, ""},
            // On an empty text "c", right arrow and "i" open line 1; the blank does not.
            {{}, "cfirst<Esc>", {"first"}, 1, ""},
            {{}, "<Right>first<Esc>", {"first"}, 1, ""},
            {{}, "ifirst<Enter>second<Esc>", {"first", "second"}, 2, ""},
            {{}, " ", {}, 0, "?no lines in file"},
        },
        {"pcwen", "tiwen"});
}

TEST(TextCommands, CopyAndPutBack) {
    runCases(
        {
            {abc, ":1,2t<Enter>:3u<Enter>", {"one", "two", "one", "two", "three"}, 3, ""},
            {abc,
             ":1,2t<Enter>:3u<Enter>u",
             {"one", "two", "one", "two", "three"},
             3,
             "?no saved lines"},
            {abc, "u", abc, 1, "?no saved lines"},
            {abc, ":2t<Enter>", abc, 2, ""},
            // The saved lines outlive a new text.
            {abc, ":,t<Enter>:e b.hv<Enter>u", abc, 1, ""},
            // Copy ends marking and leaves the first marked line current, unmarked.
            {abc, ":2m<Enter><Down>t:1<Enter>u", {"two", "three", "one", "two", "three"}, 1, ""},
            {abc, "m<Down><Down><Up>t:$<Enter>u", {"one", "two", "one", "two", "three"}, 3, ""},
        },
        {"pcwen"});
}

TEST(TextCommands, Join) {
    const std::string a60 = rep('a', 60);
    const std::string b50 = rep('b', 50);
    runCases(
        {
            {{"  a", "   b"}, "j", {"  a b"}, 1, ""},
            {{"  a", "   b"}, "ju", {"  a", "   b", "  a b"}, 1, ""},
            {{"", "  b", "c"}, ":1,2j<Enter>", {"  b", "c"}, 1, ""},
            {abc, ":,j<Enter>", {"one two three"}, 1, ""},
            {abc, ":2,3j<Enter>", {"one", "two three"}, 2, ""},
            {abc, ":$j<Enter>", abc, 1, "?no lines to join"},
            {{a60, b50}, "j", {a60 + " " + rep('b', 39)}, 1, "?line too long (truncated)"},
            // Once the text is past 100 characters the further lines are dropped.
            {{a60, b50, "c"},
             ":,j<Enter>",
             {a60 + " " + rep('b', 39)},
             1,
             "?line too long (truncated)"},
            // Marking: the marked stretch; a single marked line joins the next one.
            {abc, "m<Down>j", {"one two", "three"}, 1, ""},
            {abc, ":2m<Enter>j", {"one", "two three"}, 2, ""},
            {abc, "m<Down><Down>jx", {"one two three"}, 1, "?bad command"},
            // Refused at the last line: still marking (the marked line has no current marker).
            {abc, ":3m<Enter>jx", abc, 0, "?marking ('m' to cancel)", "m:w a.hv<Enter>"},
        },
        {"pcwen"});
}

// The flags: a change marks the text changed, even with nothing typed, so "q" refuses once;
// so does a put back, which adds lines; a copy does not.
TEST(TextCommands, ChangeFlags) {
    DriveTree tree;
    tree.write("a.hv", dosText(abc));
    struct FlagCase {
        std::string keys;
        bool quits;
    };
    const FlagCase cases[] = {
        {"c<Esc>q", false}, {"a<Esc>q", false}, {"jq", false},
        {"tuq", false},     {"uq", true},       {":2,3t<Enter>q", true},
    };
    for (const FlagCase& c : cases) {
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_EQ(s.status, c.quits ? 0 : 3) << c.keys << "\n" << s.dump();
    }
}

// Ctrl-R while a line is edited: the row shows what is being typed, not the stored text.
TEST(TextCommands, RedrawDuringAnEdit) {
    DriveTree tree;
    tree.write("a.hv", dosText(abc));
    for (const std::string program : {"pcwen", "tiwen"}) {
        const Screen s = tree.run(program, {"a.hv"}, ":2c<Enter><Ins>AB<C-r>");
        EXPECT_EQ(s.rows[1], currentMarker + " ABtwo") << program << "\n" << s.dump();
        EXPECT_EQ(s.rows[0], border + " one");
        EXPECT_EQ(s.cursorRow, 1);
        EXPECT_EQ(s.cursorColumn, 4);
    }
}

// Three lines "one", "two", "three" on line 1; `allocations` more allocations succeed.
class NoRoom : public testing::InProcessEditor {
protected:
    void SetUp() override {
        InProcessEditor::SetUp();
        load(abc, 1);
    }
    // Runs one command on lines first..last with the keys it reads.
    void command(void (Editor::*handler)(), std::int32_t first, std::int32_t last, long allocations,
                 const std::string& keys = "") {
        for (bios::KeyWord k : bios::parseKeyScript(keys)) backend.keys.push_back(k);
        ed.range = CommandRange{first, last, true};
        ed.store.limitAllocations(allocations);
        (ed.*handler)();
        ed.store.limitAllocations(-1);
        EXPECT_TRUE(backend.keys.empty());
        EXPECT_EQ(ed.store.checkInvariants(), "");
    }
    std::vector<std::string> text() const {
        std::vector<std::string> lines;
        for (const LineRecord* r = ed.store.header.next; r != nullptr; r = r->next)
            lines.push_back(r->text.str());
        return lines;
    }
    std::vector<std::string> saved() const {
        std::vector<std::string> lines;
        for (const LineRecord* r = ed.store.savedLines; r != nullptr; r = r->next)
            lines.push_back(r->text.str());
        return lines;
    }
    std::string commandRow() const {
        std::string row;
        for (int c = 0; c < 80; ++c) row += static_cast<char>(ed.bios.screen().charAt(22, c));
        const std::string blank(" \0", 2);
        return row.substr(row.find_first_not_of(blank),
                          row.find_last_not_of(blank) + 1 - row.find_first_not_of(blank));
    }
    std::string windowRow(int r) const {
        std::string row;
        for (int c = 2; c < 80; ++c) row += static_cast<char>(ed.bios.screen().charAt(r, c));
        return row.substr(0, row.find_last_not_of(std::string(" \0", 2)) + 1);
    }
};

TEST_F(NoRoom, CopyKeepsTheCopiesMadeAndEndsMarking) {
    ed.markingMode = true;
    ed.markStart = 1;
    for (LineRecord* r = ed.store.header.next; r != nullptr; r = r->next) r->marked = true;
    command(&Editor::copyCommand, 1, 3, 2);  // one line and its text
    EXPECT_EQ(commandRow(), "?out of space");
    EXPECT_EQ(saved(), std::vector<std::string>{"one"});
    EXPECT_FALSE(ed.markingMode);
    for (const LineRecord* r = ed.store.header.next; r != nullptr; r = r->next)
        EXPECT_FALSE(r->marked);
}

TEST_F(NoRoom, JoinKeepsTheLinesSaved) {
    command(&Editor::joinCommand, 1, 2, 0);
    EXPECT_EQ(commandRow(), "?out of space");
    EXPECT_EQ(text(), std::vector<std::string>{"three"});
    EXPECT_EQ(windowRow(0), "three");
    EXPECT_EQ(windowRow(1), "");
    EXPECT_EQ(saved(), (std::vector<std::string>{"one", "two"}));
    command(&Editor::putBackCommand, 1, 1, -1);
    EXPECT_EQ(text(), abc);
}

TEST_F(NoRoom, AppendChangesNothing) {
    command(&Editor::appendCommand, 1, 1, 0);
    EXPECT_EQ(commandRow(), "?out of space");
    EXPECT_EQ(text(), abc);
    EXPECT_FALSE(ed.store.textModified);
}

// The edited text cannot be stored: the line and its row keep the old text; the line Enter
// should open cannot be made either, and the loop ends.
TEST_F(NoRoom, ChangeKeepsTheOldText) {
    command(&Editor::changeCommand, 2, 2, 0, "XYZWV<Enter>");
    EXPECT_EQ(commandRow(), "?out of space");
    EXPECT_EQ(text(), abc);
    EXPECT_EQ(windowRow(1), "two");
    EXPECT_TRUE(ed.store.textModified);
}

}  // namespace
}  // namespace editor
