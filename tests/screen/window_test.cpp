// The window: frame and markers, the incremental update (scrolls, new rows, the refresh pass,
// rows of deleted lines), recentring, colour schemes, and the incremental picture checked
// against a plain redraw after random command sequences.
#include <random>

#include "tests/screen/windowrig.h"

namespace screentest {
namespace {

using screen::Window;

// Checks the text window by what reaches the screen and by how little is written to get there. A
// test changes the line store, calls one of the window's update methods, and then reads rows or
// the call trace; clearing the trace just before a step limits the counts to that step.
// expectConsistent compares rows, highlighting and cursor with a picture drawn from the store
// alone. With 21 text rows, row r shows line top + r. The last test puts random commands through
// the same check.
std::string repeatRow(const std::string& row, int count) {
    std::string dump;
    for (int i = 0; i < count; ++i) dump += row + "\n";
    return dump;
}

TEST(Window, FrameAndFirstDraw) {
    WindowRig rig;
    EXPECT_EQ(rig.rows(0, 24), repeatRow("|", 21) + std::string(79, '-') + "\n" + repeatRow("", 3));
    // The dump shows both the block character and a plain bar as |, so the raw codes are read from
    // the screen itself.
    EXPECT_EQ(rig.shown().charAt(0, 0), 0xDB);
    EXPECT_EQ(rig.shown().charAt(21, 78), 0xDF);
    EXPECT_EQ(colourAt(rig.shown(), 5, 0), 5);
    EXPECT_EQ(colourAt(rig.shown(), 21, 0), 5);

    rig.appendLines(30);
    rig.window.updateWindow();
    std::string expected = "> line 1\n";
    for (int n = 2; n <= 21; ++n) expected += "| line " + std::to_string(n) + "\n";
    EXPECT_EQ(rig.windowRows(), expected);
    EXPECT_EQ(rig.shown().charAt(0, 0), 0x10);
    EXPECT_EQ(colourAt(rig.shown(), 0, 0), 5);
    EXPECT_EQ(colourAt(rig.shown(), 0, 2), 7);
    EXPECT_EQ(rig.window.bottomNumber(), 21);
    rig.expectConsistent();
}

TEST(Window, MarkersAndHighlighting) {
    struct Case {
        const char* name;
        bool marked;
        bool errors;
        bool current;
        const char* text;
        const char* row;
        bool lit;
    };
    const std::string longText(90, 'x');
    const Case cases[] = {
        {"ordinary", false, false, false, "abc", "| abc", false},
        {"current", false, false, true, "abc", "> abc", false},
        {"messages beat current", false, true, true, "abc", "E abc", true},
        {"mark beats messages", true, true, false, "abc", "* abc", true},
        {"marked empty line", true, false, false, "", "*", true},
        {"long line cut at 77", false, false, false, longText.c_str(), nullptr, false},
        {"control characters are glyphs", false, false, false, "a\rb\bc\n", "| a?b?c?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig rig;
        rig.appendLines(3);
        editor::LineRecord* line = rig.lineAt(2);
        rig.store.setText(line, c.text);
        line->marked = c.marked;
        if (c.errors) rig.addError(line, "message");
        rig.store.gotoLine(c.current ? 2 : 1);
        rig.window.updateWindow();
        // A null row means the expected text is built here: the marker and a blank take columns 0
        // and 1, and 77 characters fill columns 2 to 78.
        const std::string expected = c.row ? c.row : "| " + longText.substr(0, 77);
        EXPECT_EQ(screenRow(rig.shown(), 1), expected);
        EXPECT_EQ(highlighted(rig.shown(), 1, 2), c.lit);
        EXPECT_FALSE(highlighted(rig.shown(), 1, 3 + static_cast<int>(std::string(c.text).size())));
        rig.expectConsistent();
    }
}

// Moving the current line one past either edge costs one scroll and the new row.
TEST(Window, OneLinePastTheEdgeScrolls) {
    WindowRig rig;
    rig.appendLines(40);
    rig.window.updateWindow();
    // Puts the marker on row 20 first, so that the next step goes exactly one line past the bottom
    // edge.
    rig.store.gotoLine(21);
    rig.window.moveCurrentMarker();

    rig.trace.clear();
    rig.backend.events.clear();
    rig.store.gotoLine(22);
    rig.window.moveCurrentMarker();
    EXPECT_EQ(rig.scrollCalls(), 1);
    EXPECT_EQ(rig.backend.events, (std::vector<std::string>{"scroll 0 20 1"}));
    EXPECT_EQ(rig.rowsWritten(), (std::set<int>{20}));  // the old marker, then the new row
    EXPECT_EQ(rig.window.topNumber(), 2);
    EXPECT_EQ(screenRow(rig.shown(), 20), "> line 22");
    rig.expectConsistent();

    rig.store.gotoLine(2);
    rig.window.moveCurrentMarker();
    rig.trace.clear();
    rig.backend.events.clear();
    rig.store.gotoLine(1);
    rig.window.moveCurrentMarker();
    EXPECT_EQ(rig.scrollCalls(), 1);
    EXPECT_EQ(rig.backend.events, (std::vector<std::string>{"scroll 0 20 -1"}));
    EXPECT_EQ(rig.rowsWritten(), (std::set<int>{0}));
    EXPECT_EQ(rig.window.topNumber(), 1);
    rig.expectConsistent();
}

TEST(Window, MovingWithinTheWindowRewritesTwoMarkers) {
    WindowRig rig;
    rig.appendLines(40);
    rig.window.updateWindow();
    rig.trace.clear();
    rig.store.gotoLine(7);
    rig.window.moveCurrentMarker();
    EXPECT_EQ(rig.cellsWritten(), (std::vector<std::pair<int, int>>{{0, 0}, {6, 0}}));
    EXPECT_EQ(rig.shown().cursorRow, 6);
    rig.expectConsistent();

    rig.trace.clear();
    rig.window.moveCurrentMarker();
    EXPECT_TRUE(rig.trace.empty());
}

TEST(Window, LongJumpsRecentre) {
    struct Case {
        std::int32_t from, to, top;
    };
    const Case cases[] = {
        {1, 100, 91},  // the current line on row 9
        {1, 42, 42 - 9},
        {100, 5, 1},    // near the start it sits higher
        {1, 200, 191},  // last line: rows past the end blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        WindowRig rig;
        rig.appendLines(200);
        rig.store.gotoLine(c.from);
        rig.window.updateWindow();
        rig.store.gotoLine(c.to);
        rig.window.moveCurrentMarker();
        EXPECT_EQ(rig.window.topNumber(), c.top);
        EXPECT_EQ(rig.scrollCalls(), 0);
        rig.expectConsistent();
    }
}

TEST(Window, JumpsWithinTwentyLinesScroll) {
    WindowRig rig;
    rig.appendLines(100);
    rig.window.updateWindow();
    rig.trace.clear();
    rig.store.gotoLine(41);  // bottom 21 + 20
    rig.window.moveCurrentMarker();
    EXPECT_EQ(rig.scrollCalls(), 1);
    EXPECT_EQ(rig.window.topNumber(), 21);
    rig.expectConsistent();
    rig.trace.clear();
    rig.store.gotoLine(1);  // top 21 - 20
    rig.window.moveCurrentMarker();
    EXPECT_EQ(rig.scrollCalls(), 1);
    EXPECT_EQ(rig.window.topNumber(), 1);
    rig.expectConsistent();
}

TEST(Window, OnlyChangedRowsAreRewritten) {
    WindowRig rig;
    rig.appendLines(40);
    rig.window.updateWindow();
    rig.store.gotoLine(5);
    rig.window.moveCurrentMarker();
    rig.trace.clear();
    rig.store.setText(rig.lineAt(8), "changed");
    rig.window.updateWindow();
    EXPECT_EQ(rig.rowsWritten(), (std::set<int>{7}));
    EXPECT_EQ(rig.scrollCalls(), 0);
    rig.expectConsistent();
}

TEST(Window, DeletedLinesAtTheEndLeaveBorderRows) {
    WindowRig rig;
    rig.appendLines(15);
    rig.window.updateWindow();
    rig.store.gotoLine(12);
    rig.window.moveCurrentMarker();
    rig.trace.clear();
    rig.store.cutLines(12, 15);
    rig.store.markWindowForRedraw();
    rig.window.updateWindow();
    EXPECT_EQ(rig.rowsWritten(), (std::set<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(rig.rows(10, 15), "> line 11\n|\n|\n|\n|\n|\n");
    EXPECT_EQ(rig.window.bottomNumber(), 11);
    rig.expectConsistent();
}

TEST(Window, LinesAddedBelowAShortTextFillTheWindowWithoutScrolling) {
    WindowRig rig;
    rig.appendLines(5);
    rig.window.updateWindow();
    for (int i = 0; i < 8; ++i) rig.appendLine("new " + std::to_string(i));
    rig.trace.clear();
    rig.window.updateWindow();  // the last new line, 13, is current
    EXPECT_EQ(rig.scrollCalls(), 0);
    EXPECT_EQ(rig.window.topNumber(), 1);
    EXPECT_EQ(rig.window.bottomNumber(), 13);
    rig.expectConsistent();
}

// Lines removed above the window shift every number below them while topLine keeps its
// neighbour; the window must not trust the old numbers.
TEST(Window, DeletingLinesAboveTheWindow) {
    WindowRig rig;
    rig.appendLines(60);
    rig.store.gotoLine(30);
    rig.window.updateWindow();  // lines 21..41
    rig.store.gotoLine(36);
    rig.window.moveCurrentMarker();
    ASSERT_EQ(rig.window.topNumber(), 21);
    rig.store.cutLines(5, 15);  // the line after the range, old 16, is current as line 5
    rig.store.markWindowForRedraw();
    rig.window.updateWindow();
    EXPECT_EQ(screenRow(rig.shown(), rig.window.rowOf(5)), "> line 16");
    rig.expectConsistent();
}

// A delete above a scrolled window that leaves topLine's neighbour as it was scrolls the
// window to the current line, which lands on the top row. A new neighbour recentres, and so
// does a put back there, which marks one row too few for the scroll (the line before the
// restored ones is marked instead of the last row).
TEST(Window, PlacementAfterAChangeAboveAScrolledWindow) {
    struct Case {
        const char* name;
        std::int32_t first, last;  // the lines cut, or put back before `first` when last is 0
        std::int32_t top;          // the window's top line afterwards
        const char* topRow;
    };
    const Case cases[] = {
        {"delete above", 2, 3, 2, "> line 4"},
        {"delete over the top line", 8, 12, 8, "> line 13"},
        {"delete of the top line's neighbour", 9, 9, 1, "| line 1"},
        {"put back above", 5, 0, 1, "| line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig rig;
        rig.appendLines(40);
        if (c.last == 0) rig.store.cutLines(38, 40);  // lines to put back
        rig.store.gotoLine(1);
        rig.window.updateWindow();
        rig.store.gotoLine(30);
        rig.window.moveCurrentMarker();
        ASSERT_EQ(rig.window.topNumber(), 10);
        if (c.last == 0) {
            rig.store.putSavedLines(c.first);
        } else {
            rig.store.cutLines(c.first, c.last);
            rig.store.markWindowForRedraw();
        }
        rig.window.updateWindow();
        EXPECT_EQ(rig.window.topNumber(), c.top);
        EXPECT_EQ(screenRow(rig.shown(), 0), c.topRow);
        rig.expectConsistent();
    }
}

TEST(Window, EmptyTextShowsTheFrameOnly) {
    WindowRig rig;
    rig.trace.clear();
    rig.window.updateWindow();
    EXPECT_TRUE(rig.trace.empty());  // the frame is fresh
    rig.appendLines(3);
    rig.window.updateWindow();
    rig.store.cutLines(1, 3);
    rig.window.updateWindow();
    EXPECT_EQ(rig.windowRows(), repeatRow("|", 21));
    rig.expectConsistent();
}

TEST(Window, ShowCurrentLineRedrawsItsRow) {
    WindowRig rig;
    rig.appendLines(30);
    rig.window.updateWindow();
    rig.store.gotoLine(4);
    // The mark is set directly without asking for a redraw, so showCurrentLine has to redraw the
    // row by itself. Row 0 is written as well because the > leaves it.
    rig.store.currentLine->marked = true;
    rig.trace.clear();
    rig.window.showCurrentLine();
    EXPECT_EQ(rig.rowsWritten(), (std::set<int>{0, 3}));
    EXPECT_EQ(screenRow(rig.shown(), 3), "* line 4");
    rig.expectConsistent();
}

TEST(Window, ColourSchemesCycle) {
    WindowRig rig;
    rig.appendLines(3);
    rig.window.updateWindow();
    struct Expected {
        int frame, text;
        std::uint8_t border, current, separator;
    };
    // The window starts in scheme 1, so the first step reaches 2 and the fifth goes from 0 to 1,
    // as (i + 2) % 5 gives. Scheme 0 swaps the block characters for plain ones.
    const Expected expected[] = {
        {5, 6, 0xDB, 0x10, 0xDF},  // 2
        {1, 7, 0xDB, 0x10, 0xDF},  // 3
        {6, 5, 0xDB, 0x10, 0xDF},  // 4
        {5, 5, '|', '>', '-'},     // 0
        {5, 7, 0xDB, 0x10, 0xDF},  // 1, the start
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        rig.window.nextColourScheme();
        EXPECT_EQ(rig.window.colourScheme(), (i + 2) % 5);
        EXPECT_EQ(colourAt(rig.shown(), 5, 0), expected[i].frame);
        EXPECT_EQ(colourAt(rig.shown(), 21, 0), expected[i].frame);
        EXPECT_EQ(colourAt(rig.shown(), 0, 2), expected[i].text);
        EXPECT_EQ(rig.shown().charAt(1, 0), expected[i].border);
        EXPECT_EQ(rig.shown().charAt(0, 0), expected[i].current);
        EXPECT_EQ(rig.shown().charAt(21, 78), expected[i].separator);
        EXPECT_EQ(rig.shown().charAt(21, 79), ' ');
        rig.expectConsistent();
    }
}

// After any sequence of commands the incrementally updated rows equal a plain redraw of the
// same layout. Each step does what a command does: change the store, mark, update.
TEST(Window, IncrementalUpdateMatchesAPlainRedraw) {
    int scrolls = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        auto pick = [&](std::int32_t low, std::int32_t high) {
            return std::uniform_int_distribution<std::int32_t>(low, high)(random);
        };
        WindowRig rig;
        rig.appendLines(pick(0, 60));
        rig.window.updateWindow();
        rig.trace.clear();
        std::string log;
        for (int step = 0; step < 150; ++step) {
            editor::LineStore& s = rig.store;
            const int op = pick(0, 12);
            log += std::to_string(op) + " ";
            if (op <= 3 && s.lineCount > 0) {  // move near or far
                // The spans cover neighbours, jumps of about half a window, jumps on both sides of
                // the 20-line scrolling limit and the whole text. The clamp keeps the target on an
                // existing line.
                const std::int32_t span = op == 0 ? 1 : op == 1 ? 11 : op == 2 ? 25 : s.lineCount;
                s.gotoLine(std::clamp(s.currentNumber + pick(-span, span), 1, s.lineCount));
                rig.window.moveCurrentMarker();
            } else if (op == 4) {  // insert lines after the current one
                const std::int32_t first = s.currentNumber + 1;
                const int count = pick(1, 25);
                for (int i = 0; i < count; ++i) {
                    editor::LineRecord* line = s.newLine();
                    s.setText(line, "new " + std::to_string(step) + "." + std::to_string(i));
                    s.insertAfter(s.currentLine, line);
                    s.gotoLine(s.currentNumber + 1);
                }
                // The redraw is requested while the first new line is current; only then does the
                // current line move to one of the inserted ones.
                s.gotoLine(first);
                s.markWindowForRedraw();
                s.gotoLine(first + pick(0, count - 1));
                rig.window.updateWindow();
            } else if (op == 5 && s.lineCount > 0) {  // delete a range
                const std::int32_t first = pick(1, s.lineCount);
                // The range may reach the last line but not pass it: with 40 lines, first 35 and
                // 30 more, it ends at 40. It can also empty the store, after which the commands
                // that need a line are skipped.
                s.cutLines(first, std::min(s.lineCount, first + pick(0, 30)));
                s.markWindowForRedraw();
                rig.window.updateWindow();
            } else if (op == 6) {  // put the saved lines back
                s.putSavedLines(pick(1, s.lineCount + 1));
                rig.window.updateWindow();
            } else if (op == 7 && s.lineCount > 0) {  // change the current line
                // Lengths from 0 to 100 include the empty line and lines longer than the 77
                // characters a row shows.
                std::string text(static_cast<std::size_t>(pick(0, 100)),
                                 static_cast<char>('a' + step % 26));
                s.setText(s.currentLine, text);
                rig.window.showCurrentLine();
            } else if (op == 8 && s.lineCount > 0) {  // mark or unmark
                s.currentLine->marked = !s.currentLine->marked;
                rig.window.showCurrentLine();
            } else if (op == 9 && s.lineCount > 0) {  // a message arrives for some line
                // The line may be outside the window. addError flags it for redraw, so
                // updateWindow is enough.
                rig.addError(rig.lineAt(pick(1, s.lineCount)), "message");
                rig.window.updateWindow();
            } else if (op == 10 && s.lineCount > 0) {  // the current line's messages go
                s.releaseErrors(s.currentLine);
                s.currentLine->needsRedraw = true;
                rig.window.showCurrentLine();
            } else if (op == 11 && pick(0, 3) == 0) {
                rig.window.redrawAll();
            } else if (op == 12 && s.lineCount > 0) {  // moved by a command that only updates
                // moveCurrentMarker is left out, so updateWindow has to cope with jumps of up to
                // 30 lines alone.
                s.gotoLine(std::clamp(s.currentNumber + pick(-30, 30), 1, s.lineCount));
                rig.window.updateWindow();
            }
            SCOPED_TRACE(log);
            rig.expectConsistent();
            // An ASSERT inside expectConsistent returns from that helper only, so the failure is
            // tested for here; otherwise the later steps would run on and add to the report.
            if (testing::Test::HasFailure()) return;
        }
        // The trace was cleared after the first draw, so this adds the scrolls of the 150 steps
        // alone.
        scrolls += rig.scrollCalls();
    }
    EXPECT_GT(scrolls, 40);  // the sequences do exercise the scrolling update
}

}  // namespace
}  // namespace screentest
