// The window's message operations, the pager, and the screen around a child program and at
// the end of the run.
#include <unistd.h>
#include <cstdio>
#include <fstream>

#include "tests/screen/windowrig.h"

namespace screentest {
namespace {

using screen::Window;

// The message sits between two highlighted blanks, the right one always in column 78, so at most
// 77 characters fit in columns 1 to 77. The 12 characters of "?bad command" take columns 66 to 77
// and put the leading blank in column 65.
TEST(ShowError, RightAlignedHighlightedEndingInColumn78) {
    struct Case {
        std::string message;
        int start;          // column of the leading blank
        std::string shown;  // what the row shows from there
    };
    // 12 + 90 = 102 characters, so the last 25 must be cut off at the right while the start stays
    // readable.
    const std::string longMessage = "?can't open " + std::string(90, 'n');
    const Case cases[] = {
        {"?bad command", 77 - 12, " ?bad command"},
        {std::string(77, 'x'), 0, " " + std::string(77, 'x')},
        {longMessage, 0, " " + longMessage.substr(0, 77)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WindowRig rig;
        rig.window.showError(c.message);
        EXPECT_EQ(screenRow(rig.shown(), screen::commandRow),
                  std::string(static_cast<std::size_t>(c.start), ' ') + c.shown);
        // screenRow drops trailing blanks, so the closing blank in column 78 needs checks of its
        // own. Column 79 must stay unhighlighted, which fixes where the bar ends.
        EXPECT_TRUE(highlighted(rig.shown(), screen::commandRow, 78));
        EXPECT_EQ(rig.shown().charAt(screen::commandRow, 78), ' ');
        EXPECT_EQ(colourAt(rig.shown(), screen::commandRow, c.start + 1), 6);
        EXPECT_FALSE(highlighted(rig.shown(), screen::commandRow, 79));
        EXPECT_EQ(rig.terminal.currentAttribute() & 0x07, 7);  // back to the text colour
    }
}

TEST(ShowMessage, OneOrTwoRows) {
    struct Case {
        std::size_t length;
        // Characters of the message expected on each row: the first 79 on row 23, the next 79 at
        // most on row 24.
        std::size_t row23, row24;
        // -1 when the message fits on row 23; otherwise the column after the text on row 24, but
        // no more than 64. A length of 140 leaves 140 - 79 = 61, while 158 would leave 79 and gets
        // 64.
        int moreColumn;
    };
    const Case cases[] = {
        {10, 10, 0, -1},   {79, 79, 0, -1},   {80, 79, 1, 1},
        {140, 79, 61, 61}, {158, 79, 79, 64}, {200, 79, 79, 64},  // cut at the end of row 24
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        WindowRig rig;
        // 200 characters fill both rows, so a shorter message that failed to clear either of them
        // would leave some "o" behind.
        rig.window.showMessage(std::string(200, 'o'));  // old text is cleared
        std::string message;
        // The running alphabet makes a character lost or doubled at the break between the rows
        // visible, which a single repeated letter would hide.
        for (std::size_t i = 0; i < c.length; ++i) message += static_cast<char>('a' + i % 26);
        rig.window.showMessage(message);
        EXPECT_EQ(screenRow(rig.shown(), 23), message.substr(0, c.row23));
        // The length test keeps substr from throwing std::out_of_range for the 10-character
        // message, where position 79 lies past the end.
        EXPECT_EQ(screenRow(rig.shown(), 24), c.length > 79 ? message.substr(79, c.row24) : "");
        EXPECT_EQ(rig.window.moreColumn(), c.moreColumn);
    }
}

// 85 characters leave 6 on row 24, followed by two blanks and the prompt from column 8. The
// backend copies the screen at each wait, so the prompt is looked for in that copy and its removal
// in the screen after the call.
TEST(MorePrompt, ShownWhileWaitingThenRemoved) {
    WindowRig rig;
    rig.window.showMessage(std::string(85, 'm'));
    rig.backend.type("x");
    EXPECT_EQ(rig.window.morePrompt(), 'x');
    ASSERT_EQ(rig.backend.shownAtWait.size(), 1u);
    EXPECT_EQ(screenRow(rig.backend.shownAtWait[0], 24), "mmmmmm  [ More ... ]");
    EXPECT_TRUE(highlighted(rig.backend.shownAtWait[0], 24, 8));
    EXPECT_EQ(screenRow(rig.shown(), 24), "mmmmmm");
}

TEST(ShowLineMessages, OneAtATimeUntilQDelOrEsc) {
    struct Case {
        std::vector<bios::KeyWord> keys;
        std::string lastShown;
        // Waits for a key. The last message ends the call without one, so three messages read to
        // the end need two.
        std::size_t prompts;
    };
    const Case cases[] = {
        {{bios::keyForCharacter(' '), bios::keyForCharacter('x')}, "third", 2},
        {{bios::keyForCharacter('q')}, "first", 1},
        {{bios::key::del}, "first", 1},
        {{bios::key::escape}, "first", 1},
        {{bios::keyForCharacter(' '), bios::key::escape}, "second", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastShown);
        WindowRig rig;
        rig.appendLines(3);
        for (const char* text : {"first", "second", "third"})
            rig.addError(rig.store.currentLine, text);
        // Assigned directly because type() takes characters only, while these scripts also hold
        // key words such as Del and Esc.
        rig.backend.keys.assign(c.keys.begin(), c.keys.end());
        rig.window.showLineMessages();
        EXPECT_EQ(screenRow(rig.shown(), 23), c.lastShown);
        EXPECT_EQ(rig.backend.shownAtWait.size(), c.prompts);
        EXPECT_TRUE(rig.backend.keys.empty());
    }
}

class TempFile {
public:
    explicit TempFile(const std::string& contents) {
        // mkstemp writes the unique name into this array, so it has to be writable and not a
        // string literal.
        char name[] = "/tmp/hv_pager_XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        close(fd);
        // The temporary stream is flushed and closed at the end of this statement, so the contents
        // are on disk before the constructor returns. Binary mode keeps the line ends exactly as
        // given.
        std::ofstream(path_, std::ios::binary) << contents;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string numberedLines(int count, const std::string& ending = "\r\n") {
    std::string text;
    for (int n = 1; n <= count; ++n) text += "help " + std::to_string(n) + ending;
    return text;
}

// Row count of the second page: help 25 to 30 on rows 0 to 5, the 101-character line on rows 6 and
// 7 as 79 + 22, and the tab line on row 8. The two blanks typed answer the page prompt and the
// closing one.
TEST(ShowFilePaged, PagesOf24RowsOf79) {
    const std::string longLine = "L" + std::string(100, 'x');
    TempFile file(numberedLines(30) + longLine + "\n" + "tab\there\r\n");
    WindowRig rig;
    rig.appendLines(3);
    rig.window.updateWindow();
    rig.backend.type("  ");
    rig.window.showFilePaged(file.path());
    ASSERT_EQ(rig.backend.shownAtWait.size(), 2u);
    const bios::TextScreen& first = rig.backend.shownAtWait[0];
    std::string expected;
    for (int n = 1; n <= 24; ++n) expected += "help " + std::to_string(n) + "\n";
    EXPECT_EQ(screenDump(first, 0, 23), expected);
    EXPECT_EQ(screenRow(first, 24), " [ More ... ]");
    EXPECT_TRUE(highlighted(first, 24, 3));
    const bios::TextScreen& second = rig.backend.shownAtWait[1];
    EXPECT_EQ(screenRow(second, 0), "help 25");
    EXPECT_EQ(screenRow(second, 6), longLine.substr(0, 79));
    EXPECT_EQ(screenRow(second, 7), longLine.substr(79)) << "the rest of a line goes on";
    // Read from the cell because screenRow would show the tab as "?"; it is stored as one
    // character and not expanded.
    EXPECT_EQ(second.charAt(8, 3), '\t');
    EXPECT_EQ(screenRow(second, 9), "");
    EXPECT_EQ(screenRow(second, 24), " [Hit return to continue]");
    // Then the whole screen is drawn again.
    EXPECT_EQ(screenRow(rig.shown(), 0), "> line 1");
    EXPECT_EQ(screenRow(rig.shown(), 21), std::string(79, '-'));
    rig.expectConsistent();
}

TEST(ShowFilePaged, StopsEarlyAndAfter1000Lines) {
    {
        TempFile file(numberedLines(100));
        WindowRig rig;
        // Del at the first page prompt skips the other pages but not the closing prompt, which
        // takes the blank. The first page is still up then, with help 24 on row 23.
        rig.backend.keys = {bios::key::del, bios::keyForCharacter(' ')};
        rig.window.showFilePaged(file.path());
        ASSERT_EQ(rig.backend.shownAtWait.size(), 2u);
        EXPECT_EQ(screenRow(rig.backend.shownAtWait[1], 23), "help 24");
        EXPECT_EQ(screenRow(rig.backend.shownAtWait[1], 24), " [Hit return to continue]");
    }
    {
        // Ten lines more than are shown. 41 full pages hold 41 * 24 = 984 lines, so the last page
        // starts at help 985 and its 16 lines end on row 15 with help 1000.
        TempFile file(numberedLines(1010, "\n"));
        WindowRig rig;
        rig.backend.type(std::string(42, ' '));
        rig.window.showFilePaged(file.path());
        ASSERT_EQ(rig.backend.shownAtWait.size(), 42u);  // 41 page prompts, then hit return
        const bios::TextScreen& last = rig.backend.shownAtWait.back();
        EXPECT_EQ(screenRow(last, 0), "help 985");
        EXPECT_EQ(screenRow(last, 15), "help 1000");
        EXPECT_EQ(screenRow(last, 16), "");
        EXPECT_EQ(screenRow(last, 24), " [Hit return to continue]");
    }
}

TEST(ShowFilePaged, MissingFileLeavesTheScreen) {
    WindowRig rig;
    rig.appendLines(3);
    rig.window.updateWindow();
    const std::string before = rig.rows(0, 21);
    // The error goes to row 22, which is why only rows 0 to 21 are compared. The message has 31
    // characters, so its leading blank stands in column 46.
    rig.window.showFilePaged("/nonexistent/help.x");
    EXPECT_EQ(rig.rows(0, 21), before);
    const std::string message = "?can't open /nonexistent/help.x";
    EXPECT_EQ(screenRow(rig.shown(), 22), std::string(77 - message.size(), ' ') + " " + message);
    EXPECT_TRUE(rig.backend.shownAtWait.empty());
}

// The child's output stays on the host terminal under the prompt until the key; only then is
// the console taken back and the screen drawn again.
TEST(ChildProgram, ReleaseAndWaitForReturn) {
    WindowRig rig;
    rig.appendLines(5);
    rig.window.updateWindow();
    rig.window.releaseScreen();
    EXPECT_EQ(rig.backend.events, (std::vector<std::string>{"release"}));
    EXPECT_EQ(rig.rows(0, 24), std::string(25, '\n'));
    EXPECT_EQ(rig.shown().cursorRow, 24);

    rig.backend.type("typed ahead");
    // Counted before Enter is added, so keyWaiting() reports the 11 characters as waiting but not
    // the Enter, which therefore has to be waited for.
    rig.backend.typedAhead = rig.backend.keys.size();
    rig.backend.keys.push_back(bios::key::enter);
    // Echo is on beforehand so that the check after the call proves waitForReturn turned it off.
    rig.terminal.echoOn();
    rig.window.waitForReturn();
    EXPECT_TRUE(rig.terminal.raw());
    EXPECT_FALSE(rig.terminal.echo());
    // The type-ahead went without a trace on the screen; the prompt was up for the last key.
    const bios::TextScreen& prompt = rig.backend.shownAtWait.back();
    EXPECT_EQ(screenDump(prompt, 0, 23), std::string(24, '\n'));
    EXPECT_EQ(screenRow(prompt, 24), " [Hit return to continue]");
    EXPECT_TRUE(highlighted(prompt, 24, 2));
    // Guards the index size() - 2 below, which would wrap around with fewer than two events.
    ASSERT_GE(rig.backend.events.size(), 2u);
    EXPECT_EQ(rig.backend.events[rig.backend.events.size() - 2], "wait");
    EXPECT_EQ(rig.backend.events.back(), "reclaim");
    EXPECT_EQ(screenRow(rig.shown(), 0), "> line 1");
    rig.expectConsistent();
}

TEST(EndScreen, ClearsTheLastRowAndHandsTheScreenBack) {
    WindowRig rig;
    rig.appendLines(3);
    rig.window.updateWindow();
    // 79 characters on row 23 and 21 on row 24, so the test can tell that just the last row is
    // cleared.
    rig.window.showMessage(std::string(100, 'm'));
    rig.window.endScreen();
    EXPECT_EQ(screenRow(rig.shown(), 23), std::string(79, 'm'));
    EXPECT_EQ(screenRow(rig.shown(), 24), "");
    EXPECT_EQ(rig.shown().cursorRow, 24);
    EXPECT_EQ(rig.shown().cursorColumn, 0);
    EXPECT_EQ(rig.terminal.currentAttribute() & 0x07, 7);
}

}  // namespace
}  // namespace screentest
