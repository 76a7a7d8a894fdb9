// The line store under tables of operations: after each step the invariants hold and the
// chain, the current line and the saved lines read as expected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/linestore.h"

namespace editor {
namespace {

// "a b c" for the text, "|" then the saved lines, "@" the current number.
std::string dump(const LineStore& s) {
    std::string out;
    for (const LineRecord* r = s.header.next; r != nullptr; r = r->next) {
        if (!out.empty()) out += ' ';
        out += r->text.str();
    }
    out += " |";
    for (const LineRecord* r = s.savedLines; r != nullptr; r = r->next) out += " " + r->text.str();
    return out + " @" + std::to_string(s.currentNumber);
}

// Appends lines "1" to "n", each after the one before, starting from the header. The current line
// does not move: a store that has only been filled still reads "@0". The ASSERT macros return from
// this function alone, so the calling test goes on after a failure here.
void fill(LineStore& s, int n) {
    LineRecord* where = &s.header;
    for (int i = 1; i <= n; ++i) {
        LineRecord* r = s.newLine();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(s.setText(r, std::to_string(i)));
        s.insertAfter(where, r);
        where = r;
    }
}

// One operation and the dump expected after it. `b` is the last line of a cut; goto and put back
// read only `a`.
struct Step {
    char op;  // g goto, c cut, p put back
    int a, b;
    const char* expected;
};

// The steps of a case run in order on one store, so each starts from what the step before it left.
struct Case {
    const char* name;
    int lines;
    std::vector<Step> steps;
};

TEST(LineStore, OperationTables) {
    const std::vector<Case> cases = {
        {"empty buffer", 0, {{'g', 1, 0, " | @0"}, {'g', -3, 0, " | @0"}}},
        {"goto clamps",
         12,
         {{'g', 99, 0, "1 2 3 4 5 6 7 8 9 10 11 12 | @12"},
          {'g', 0, 0, "1 2 3 4 5 6 7 8 9 10 11 12 | @0"},
          {'g', 11, 0, "1 2 3 4 5 6 7 8 9 10 11 12 | @11"},
          {'g', 10, 0, "1 2 3 4 5 6 7 8 9 10 11 12 | @10"},
          {'g', 3, 0, "1 2 3 4 5 6 7 8 9 10 11 12 | @3"}}},
        {"cut middle", 5, {{'c', 2, 3, "1 4 5 | 2 3 @2"}}},
        {"cut end leaves line before", 5, {{'c', 3, 5, "1 2 | 3 4 5 @2"}}},
        {"cut all", 3, {{'c', 1, 3, " | 1 2 3 @0"}, {'p', 1, 0, "1 2 3 | @1"}}},
        {"second cut frees first",
         5,
         {{'c', 1, 1, "2 3 4 5 | 1 @1"}, {'c', 2, 2, "2 4 5 | 3 @2"}, {'p', 1, 0, "3 2 4 5 | @1"}}},
        {"put before line", 5, {{'c', 1, 2, "3 4 5 | 1 2 @1"}, {'p', 3, 0, "3 4 1 2 5 | @3"}}},
        {"put before a number past the end goes before the last line",
         4,
         {{'c', 1, 1, "2 3 4 | 1 @1"}, {'p', 9, 0, "2 3 1 4 | @3"}}},
        {"put before line 0 goes before line 1",
         3,
         {{'c', 2, 2, "1 3 | 2 @2"}, {'p', 0, 0, "2 1 3 | @1"}}},
        {"put with nothing saved", 3, {{'p', 2, 0, "1 2 3 | @0"}}},
        {"cut across ten",
         15,
         {{'g', 14, 0, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 | @14"},
          {'c', 9, 13, "1 2 3 4 5 6 7 8 14 15 | 9 10 11 12 13 @9"}}},
    };
    for (const Case& c : cases) {
        LineStore s;
        fill(s, c.lines);
        for (const Step& step : c.steps) {
            if (step.op == 'g') s.gotoLine(step.a);
            if (step.op == 'c') s.cutLines(step.a, step.b);
            if (step.op == 'p') s.putSavedLines(step.a);
            EXPECT_EQ(dump(s), step.expected)
                << c.name << ": " << step.op << step.a << "," << step.b;
            // checkInvariants() returns an empty string when the store is consistent, otherwise a
            // non-empty one.
            EXPECT_EQ(s.checkInvariants(), "") << c.name;
        }
    }
}

TEST(LineStore, CutReleasesMessagesAndMarks) {
    LineStore s;
    fill(s, 3);
    s.gotoLine(2);
    ErrorRecord* e = s.newError();
    ASSERT_NE(e, nullptr);
    e->text = "oops";
    // Two chained messages, so the cut has to deal with a list and not just a single record.
    e->next = s.newError();
    s.currentLine->errors = e;
    s.currentLine->marked = true;
    s.cutLines(2, 2);
    ASSERT_NE(s.savedLines, nullptr);
    EXPECT_EQ(s.savedLines->errors, nullptr);
    EXPECT_FALSE(s.savedLines->marked);
    s.putSavedLines(2);
    EXPECT_EQ(s.currentLine->errors, nullptr);
    EXPECT_EQ(s.checkInvariants(), "");
}

TEST(LineStore, PutBackMarksWindowForRedraw) {
    LineStore s;
    fill(s, 30);
    // setText() flags a line for redraw, so filling left flags set; they are cleared here to count
    // just those set by the cut and the put back.
    for (LineRecord* r = s.header.next; r != nullptr; r = r->next) r->needsRedraw = false;
    s.cutLines(5, 6);
    s.putSavedLines(5);
    int flagged = 0;
    for (LineRecord* r = s.header.next; r != nullptr; r = r->next) flagged += r->needsRedraw;
    EXPECT_EQ(flagged, windowHeight);  // from line 4, the line before the restored ones
    EXPECT_EQ(s.currentNumber, 5);
}

TEST(LineStore, TextsAreReplacedAndRecycled) {
    LineStore s;
    fill(s, 2);
    LineRecord* r = s.header.next;
    const std::string longest(maxLineText, 'x');
    // The lengths go from 3 to the maximum, to 0 and to 1, so the same line's text both grows and
    // shrinks.
    for (const std::string& t : {std::string("abc"), longest, std::string(), std::string("d")}) {
        r->needsRedraw = false;
        ASSERT_TRUE(s.setText(r, t));
        EXPECT_EQ(r->text.view(), t);
        EXPECT_TRUE(r->needsRedraw);
    }
    // The neighbouring line must keep its text while the first one is replaced four times.
    EXPECT_EQ(r->next->text.view(), "2");
}

TEST(LineStore, AllocationFailureIsReportedNotFatal) {
    LineStore s;
    fill(s, 2);
    // Leaves room for one allocation, which newLine() uses up; the text and the later records then
    // fail.
    s.limitAllocations(1);
    LineRecord* r = s.newLine();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(s.setText(r, "x")) << "the text is the second allocation";
    EXPECT_TRUE(s.outOfSpace);
    EXPECT_EQ(s.newLine(), nullptr);
    EXPECT_EQ(s.newError(), nullptr);
    // The line was never inserted into the chain, so the test has to free it itself.
    s.freeLine(r);
    EXPECT_FALSE(s.outOfSpace) << "freeLine clears outOfSpace";
    s.limitAllocations(-1);
    ErrorRecord* e = s.newError();
    ASSERT_NE(e, nullptr);
    s.header.next->errors = e;  // freed with the line
    EXPECT_EQ(s.checkInvariants(), "");
}

TEST(LineStore, InvariantCheckFindsBrokenLinks) {
    LineStore s;
    fill(s, 3);
    s.header.next->next->prev = &s.header;
    EXPECT_NE(s.checkInvariants(), "");
    // The back link is repaired first, so that the second check can fail only on the count, 4
    // against three lines in the chain.
    s.header.next->next->prev = s.header.next;
    s.lineCount = 4;
    EXPECT_NE(s.checkInvariants(), "");
}

}  // namespace
}  // namespace editor
