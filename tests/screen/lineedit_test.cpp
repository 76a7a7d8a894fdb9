// The window line editor: every key on a line of a small text, the 77 visible and 100 stored
// columns, automatic indentation, the column kept between calls, and Ctrl-R during an edit.
// After every edit the edited row must show the stored text.
#include <string>
#include <vector>

#include "platform/bios/keyscript.h"
#include "screen/lineedit.h"
#include "tests/screen/windowrig.h"

namespace screentest {
namespace {

namespace keys = screen::keys;

struct EditRig : WindowRig {
    screen::LineEditor editor{window};

    // Lines of `texts`, line `current` current and the window drawn.
    explicit EditRig(const std::vector<std::string>& texts, std::int32_t current) {
        for (const std::string& t : texts) appendLine(t);
        store.gotoLine(current);
        window.updateWindow();
    }
    void type(std::string_view script) {
        for (bios::KeyWord k : bios::parseKeyScript(script)) backend.keys.push_back(k);
    }
    void paste(std::string_view script) { backend.paste(bios::parseKeyScript(script)); }
    std::string text() const { return store.currentLine->text.str(); }
    // The current line's row as the window must show it.
    std::string expectedRow() const {
        std::string row = "> " + text().substr(0, 77);
        while (row.back() == ' ') row.pop_back();
        return row;
    }
    std::string shownRow() const { return screenRow(shown(), window.rowOf(store.currentNumber)); }
};

std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
std::string rights(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<Right>";
    return s;
}

struct KeyCase {
    std::string text;      // the line edited (line 2, under "x")
    std::string keys;      // ending with the key that leaves the line
    std::string expected;  // the stored text afterwards
    unsigned char ending;
    std::int32_t column;  // editColumn afterwards
};

void runCases(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\" keys " + c.keys);
        EditRig rig({"x", c.text, "y"}, 2);
        rig.type(c.keys);
        EXPECT_EQ(rig.editor.editLine(false), c.ending);
        EXPECT_EQ(rig.text(), c.expected);
        EXPECT_EQ(rig.editor.editColumn(), c.column);
        EXPECT_EQ(rig.shownRow(), rig.expectedRow());
        EXPECT_TRUE(rig.backend.keys.empty()) << "keys left over";
        EXPECT_EQ(rig.store.checkInvariants(), "");
    }
}

TEST(LineEditor, OverwriteInsertAndDelete) {
    runCases({
        {"abcdef", "XY<Enter>", "XYcdef", keys::enter, 3},
        {"ab", "<C-t><C-t>z<Enter>", "ab      z", keys::enter, 10},
        {"abc", "<F4>   <Esc>", "abc", keys::escape, 7},  // trailing blanks go
        {"abcdef", "<Right><Right><Ins>XY<Enter>", "abXYcdef", keys::enter, 5},
        {"abc", "^X<Enter>", "Xabc", keys::enter, 2},
        // Backspace takes back the two inserted characters, then moves left.
        {"abcdef", "<Right><Right><Right><Ins>XY<BS><BS><BS><Enter>", "abcdef", keys::enter, 3},
        {"abcdef", "<Right><Right><Right><Ins>XY<BS><BS><BS>Z<Enter>", "abZdef", keys::enter, 4},
        {"abcdef", "<Ins><Right>X<BS>Y<Enter>", "aYcdef", keys::enter, 3},  // a move ends Ins
        {"abc", "<Right><Right><BS>X<Enter>", "aXc", keys::enter, 3},
        {"abcdef", "<Right><Del><Del><Enter>", "adef", keys::enter, 2},
        {"abc", "<Right><Right><Del><Del>X<Enter>", "abX", keys::enter, 4},
        // Del ends insert mode; Backspace acting as Del does not.
        {"abcdef", "<Ins><Del>XY<Enter>", "XYdef", keys::enter, 3},
        {"abc", "<Ins>XY<BS>Z<Enter>", "XZabc", keys::enter, 3},
        {"abc", "<C-a><Alt-c><Enter>", "!!c", keys::enter, 3},
        {"abc", "X<C-c>", "Xbc", keys::escape, 2},
        {"abc", "X<Up>", "Xbc", keys::upArrow, 2},
        {"abc", "X<Down>", "Xbc", keys::downArrow, 2},
        {"abcdefgh", "<Right><Right><Tab>X<Enter>", "ab  Xfgh", keys::enter, 6},
        {"abcdefgh", "<Right><Right><Right><Right><Tab>X<Enter>", "abcd    X", keys::enter, 10},
        {"abcdefgh", "<Right><Right><Ins><Tab>X<Enter>", "ab  Xcdefgh", keys::enter, 6},
    });
}

TEST(LineEditor, Movements) {
    runCases({
        {"abcdef", "<Right><Right><F1>X<Enter>", "Xbcdef", keys::enter, 2},
        {"abc  def", "<F4>X<Enter>", "abc  defX", keys::enter, 10},
        {"abc   ", "<F4>X<Enter>", "abcX", keys::enter, 5},
        {"ab  cd ef", "<F3>X<Enter>", "ab  Xd ef", keys::enter, 6},
        {"ab cd", "<F3><F3>X<Enter>", "ab Xd", keys::enter, 5},  // no word after: stays
        {"ab  cd ef", "<F4><F2>X<Enter>", "ab  cd Xf", keys::enter, 9},
        {"ab  cd ef", "<F4><F2><F2>X<Enter>", "ab  Xd ef", keys::enter, 6},
        {"", "<C-t>X<Enter>", "    X", keys::enter, 6},
        {"abcdefgh", "<Right><Right><C-t>X<Enter>", "abcdXfgh", keys::enter, 6},
        {"abcdefghij", rights(6) + "<C-u>X<Enter>", "Xbcdefghij", keys::enter, 2},  // 7 to 1
        {"abcdefghij", rights(8) + "<C-d>X<Enter>", "abcdXfghij", keys::enter, 6},  // 9 to 5
        {"abc", rights(100) + "X<Enter>", "abc" + rep(' ', 73) + "X", keys::enter, 77},
        {"abc", "<C-t>" + rights(100) + "<C-t>X<Enter>", "abc" + rep(' ', 73) + "X", keys::enter,
         77},
    });
}

// Leaving column 1 to the left ends the editing with left arrow.
TEST(LineEditor, LeftOutOfColumnOne) {
    runCases({
        {"abc", "<Left>", "abc", keys::leftArrow, 1},
        {"abc", "<F1>", "abc", keys::leftArrow, 1},
        {"abc", "<F2>", "abc", keys::leftArrow, 1},
        {"abc", "<C-u>", "abc", keys::leftArrow, 1},
        {"abc", "<C-d>", "abc", keys::leftArrow, 1},
        {"abc", "<BS>", "abc", keys::leftArrow, 1},
        {"abc", "X<Left><Left>", "Xbc", keys::leftArrow, 1},
        {"abc", "<Ins>X<Left><BS>", "Xabc", keys::leftArrow, 1},
    });
}

TEST(LineEditor, VisibleAndStoredColumns) {
    const std::string b75 = rep('b', 75);
    const std::string c98 = rep('c', 98);
    runCases({
        // Overwrite at column 77: characters replace each other.
        {"", rep('a', 76) + "XYZ<Enter>", rep('a', 76) + "Z", keys::enter, 77},
        // A line beginning with a blank moves left instead.
        {" " + b75, rights(76) + "XY<Enter>", b75 + "XY", keys::enter, 77},
        {"  " + c98, rights(76) + "XY<Enter>", rep('c', 74) + "XY" + rep('c', 22), keys::enter, 77},
        // Characters past column 77 stay in the text.
        {rep('a', 90), "X<Enter>", "X" + rep('a', 89), keys::enter, 2},
        {rep('a', 77) + "Z", "<Del><Enter>", rep('a', 76) + "Z", keys::enter, 1},
        // Insert into a full line eats a leading blank per character, at the cursor's left.
        {"  " + c98, "<Right><Right><Ins>XY<Enter>", "XY" + c98, keys::enter, 3},
        {" " + rep('c', 99), "<Ins>X<Enter>", "X" + rep('c', 99), keys::enter, 2},
        {rep('a', 99), rights(76) + "<Ins>XY<Enter>", rep('a', 76) + "X" + rep('a', 23),
         keys::enter, 77},
    });
}

TEST(LineEditor, FullLineRefusesInsert) {
    EditRig rig({"x", "  " + rep('c', 98)}, 2);
    rig.type("<Right><Right><Ins>XYZ<Enter>");
    EXPECT_EQ(rig.editor.editLine(false), keys::enter);
    EXPECT_EQ(rig.text(), "XY" + rep('c', 98));
    EXPECT_EQ(rig.text().size(), 100u);
    EXPECT_EQ(screenRow(rig.shown(), screen::commandRow), rep(' ', 63) + " ?line too long");
    EXPECT_EQ(rig.shownRow(), rig.expectedRow());
}

TEST(LineEditor, AutomaticIndentation) {
    struct Case {
        std::vector<std::string> texts;
        std::int32_t current;
        std::int32_t column;
    };
    const std::vector<Case> cases = {
        {{"x", "        y", ""}, 3, 9},
        {{"    a", "", "", ""}, 4, 5},
        {{"", "", ""}, 3, 1},
        {{"   "}, 1, 1},       // line 1 is never indented
        {{"  a", "b"}, 2, 1},  // only an empty line is
        {{rep(' ', 90) + "a", ""}, 2, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("current line " + std::to_string(c.current) + " under \"" +
                     c.texts[c.current > 1 ? c.current - 2 : 0] + "\"");
        EditRig rig(c.texts, c.current);
        rig.type("z<Enter>");
        rig.editor.editLine(false);
        ASSERT_FALSE(rig.backend.shownAtWait.empty());
        EXPECT_EQ(rig.backend.shownAtWait[0].cursorColumn, c.column + 1);
        EXPECT_EQ(rig.editor.editColumn(), std::min(c.column + 1, 77));
    }
}

// A line whose first key is pasted keeps exactly the pasted blanks; typed keys are indented,
// also after a paste, and a paste into a line already begun goes where the cursor is.
TEST(LineEditor, PastedLinesKeepTheirOwnBlanks) {
    struct Case {
        const char* name;
        const char* typed;   // typed first
        const char* pasted;  // then pasted, up to the Enter that ends it
        const char* after;   // then typed
        const char* text;    // the line afterwards
    };
    const Case cases[] = {
        {"pasted", "", "    b()<Enter>", "", "    b()"},
        {"typed", "b()<Enter>", "", "", "    b()"},
        {"typed after a paste", "", "", "c<Enter>", "    c"},
        {"pasted after typing", "c", " d<Enter>", "", "    c d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditRig rig({"    a()", ""}, 2);
        rig.type(c.typed);
        rig.paste(c.pasted);
        rig.type(c.after);
        EXPECT_EQ(rig.editor.editLine(false), keys::enter);
        EXPECT_EQ(rig.text(), c.text);
        EXPECT_EQ(rig.shownRow(), rig.expectedRow());
    }
}

TEST(LineEditor, ColumnKeptBetweenCalls) {
    EditRig rig({"abcdefgh", "", "ab"}, 1);
    rig.type(rights(5) + "<Down>");
    EXPECT_EQ(rig.editor.editLine(false), keys::downArrow);
    rig.store.gotoLine(2);
    rig.window.moveCurrentMarker();
    rig.type("X<Down>");
    rig.editor.editLine(true);  // column 6 kept, no indentation
    EXPECT_EQ(rig.text(), "     X");
    rig.store.gotoLine(3);
    rig.window.moveCurrentMarker();
    rig.type("Y<Enter>");
    rig.editor.editLine(true);
    EXPECT_EQ(rig.text(), "ab    Y");
    EXPECT_EQ(rig.shownRow(), rig.expectedRow());
}

// Ctrl-R redraws the whole screen, and the edited row shows the edit in progress.
TEST(LineEditor, RedrawShowsTheEditInProgress) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 40; ++i) texts.push_back("line " + std::to_string(i));
    EditRig rig(texts, 30);
    rig.window.updateWindow();
    rig.type("<Ins>AB<C-r>C<Enter>");
    rig.backend.shownAtWait.clear();
    EXPECT_EQ(rig.editor.editLine(false), keys::enter);
    EXPECT_EQ(rig.text(), "ABCline 30");
    ASSERT_EQ(rig.backend.shownAtWait.size(), 6u);
    const bios::TextScreen& afterRedraw = rig.backend.shownAtWait[4];
    const int row = rig.window.rowOf(30);
    EXPECT_EQ(screenRow(afterRedraw, row), "> ABline 30");
    EXPECT_EQ(afterRedraw.cursorRow, row);
    EXPECT_EQ(afterRedraw.cursorColumn, 4);  // still on the character after "AB"
    EXPECT_EQ(screenRow(afterRedraw, row - 1), "| line 29");
    EXPECT_EQ(screenRow(afterRedraw, screen::separatorRow), rep('-', 79));
    // Insert mode survives the redraw, and the row ends as the stored text.
    EXPECT_EQ(rig.shownRow(), "> ABCline 30");
}

}  // namespace
}  // namespace screentest
