// The BIOS video and keyboard services on the emulated screen, and their trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/bios/attributes.h"
#include "platform/bios/bios.h"
#include "tests/platform/bios/fake_backend.h"

namespace bios {
namespace {

using test::FakeBackend;
using test::Scroll;

// Drives Bios through hand-built registers and checks three results: the cells and cursor of its
// TextScreen, the registers it hands back, and the scrolls FakeBackend was told about. Scrolls and
// row moves start from a screen where each row has its own letter and attribute, so a short string
// of letters shows where every row went. The PC and TI calls are tried on the same Bios object,
// and the last tests cover the call trace and the conversion of TI attributes to PC colours.
Registers regs(std::uint8_t ah, std::uint8_t al = 0, std::uint16_t bx = 0, std::uint16_t cx = 0,
               std::uint16_t dx = 0) {
    Registers r;
    r.ah = ah;
    r.al = al;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    return r;
}

// The columns are half-open: from 76 to 80 reads the last four cells of a row.
std::string rowText(const TextScreen& screen, int row, int from = 0, int to = TextScreen::columns) {
    std::string text;
    for (int column = from; column < to; ++column)
        text += static_cast<char>(screen.charAt(row, column));
    return text;
}

// Every row r filled with the letter 'A' + r, attribute r.
void fillWithRowLetters(TextScreen& screen) {
    for (int row = 0; row < TextScreen::rows; ++row) {
        for (int column = 0; column < TextScreen::columns; ++column) {
            // Rows 0 to 24 become 'A' to 'Y'. Since the attribute equals the row number, a cell's
            // letter minus 'A' must still equal its attribute after a move, which shows that both
            // travelled together.
            screen.charAt(row, column) = static_cast<std::uint8_t>('A' + row);
            screen.attrAt(row, column) = static_cast<std::uint8_t>(row);
        }
    }
}

// The first letter of each row top..bottom in the columns from..to-1, ' ' for a blank row;
// '?' when the row is not uniform there.
std::string rowLetters(const TextScreen& screen, int top, int bottom, int from, int to) {
    std::string letters;
    for (int row = top; row <= bottom; ++row) {
        std::string text = rowText(screen, row, from, to);
        // Uniform means that no character differs from the first one. A '?' therefore reveals a
        // row that was moved or blanked in just part of the range.
        letters += text.find_first_not_of(text[0]) == std::string::npos ? text[0] : '?';
    }
    return letters;
}

// A fresh fixture is built for each test, so screen and cursor start anew. The backend is declared
// before bios because bios is constructed from it, and screen is a reference into bios, so it
// shows every call's effect at once.
class BiosTest : public ::testing::Test {
protected:
    FakeBackend backend;
    Bios bios{backend};
    TextScreen& screen = bios.screen();

    void pcCursor(int row, int column) {
        // DH holds the row and DL the column: row 1, column 78 gives DX = 014Eh.
        Registers r = regs(0x02, 0, 0, 0, static_cast<std::uint16_t>(row << 8 | column));
        bios.pcVideo(r);
    }
};

TEST_F(BiosTest, PcWriteRepeatsAtTheCursorIntoTheNextRowWithoutMovingIt) {
    pcCursor(1, 78);
    // Five cells from row 1, column 78: two fit on row 1 and three go on to columns 0 to 2 of row
    // 2. Column 3 there must keep its old attribute 07h.
    Registers r = regs(0x09, 'x', 0x001E, 5);
    bios.pcVideo(r);
    EXPECT_EQ(rowText(screen, 1, 76, 80), "  xx");
    EXPECT_EQ(rowText(screen, 2, 0, 5), "xxx  ");
    EXPECT_EQ(screen.attrAt(2, 2), 0x1E);
    EXPECT_EQ(screen.attrAt(2, 3), 0x07);
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(screen.cursorColumn, 78);
}

TEST_F(BiosTest, PcWriteStopsAtTheEndOfTheScreenAndOffScreenCursorWritesNothing) {
    // A copy, not a reference like screen itself, so it keeps the state from before the writes.
    TextScreen before = screen;
    pcCursor(24, 77);
    // The count of 500 far exceeds the three cells left from column 77 of the last row.
    Registers r = regs(0x09, '#', 0x0007, 500);
    bios.pcVideo(r);
    EXPECT_EQ(rowText(screen, 24, 75, 80), "  ###");
    // Blanking the three expected cells again lets one comparison of the whole array prove that no
    // other character changed, for example by wrapping round to row 0.
    screen.charAt(24, 77) = screen.charAt(24, 78) = screen.charAt(24, 79) = ' ';
    EXPECT_EQ(screen.chars, before.chars);

    pcCursor(3, 0xFF);  // a column of -1 as the layer hands it over
    bios.pcVideo(r);
    // Row 25 is the first one below the screen, whose last row is 24.
    pcCursor(25, 0);
    bios.pcVideo(r);
    EXPECT_EQ(screen.chars, before.chars);
}

TEST_F(BiosTest, PcSetModeClearsAndSelectPageKeepsTheScreen) {
    // Visible content and a cursor away from the origin are needed here, or a page selection that
    // wrongly cleared the screen would go unnoticed.
    fillWithRowLetters(screen);
    pcCursor(5, 6);
    Registers page = regs(0x05, 0);
    bios.pcVideo(page);
    EXPECT_EQ(rowText(screen, 5, 0, 3), "FFF");
    EXPECT_EQ(screen.cursorRow, 5);

    Registers mode = regs(0x00, 0x03);
    bios.pcVideo(mode);
    for (int i = 0; i < TextScreen::rows * TextScreen::columns; ++i) {
        ASSERT_EQ(screen.chars[i], ' ') << i;
        ASSERT_EQ(screen.attrs[i], 0x07) << i;
    }
    EXPECT_EQ(screen.cursorRow, 0);
    EXPECT_EQ(screen.cursorColumn, 0);
}

// One window scroll. The corners are inclusive, lines goes into AL, and scroll is what the backend
// must be told, or nullopt when it must hear nothing.
struct PcScrollCase {
    std::uint8_t function;  // 06h up, 07h down
    int top, left, bottom, right, lines;
    std::string expected;  // rowLetters of rows top..min(bottom,24) inside the window
    std::optional<Scroll> scroll;
};

TEST_F(BiosTest, PcScrollsAWindowUpAndDown) {
    // Rows 2..6 hold CDEFG: up by 2 leaves EFG and two blanks, down by 2 two blanks and CDE. The
    // backend hears of the full-width windows, not of those covering columns 10..19, and its count
    // is positive for up and negative for down.
    const PcScrollCase cases[] = {
        {0x06, 2, 10, 6, 19, 2, "EFG  ", std::nullopt},
        {0x07, 2, 10, 6, 19, 2, "  CDE", std::nullopt},
        {0x06, 2, 10, 6, 19, 0, "     ", std::nullopt},  // AL = 0 clears the window
        {0x07, 2, 10, 6, 19, 5, "     ", std::nullopt},  // as many lines as the window has
        {0x06, 0, 0, 20, 79, 1, "BCDEFGHIJKLMNOPQRSTU ", Scroll{0, 20, 1}},
        {0x07, 0, 0, 20, 79, 3, "   ABCDEFGHIJKLMNOPQR", Scroll{0, 20, -3}},
        {0x06, 20, 0, 30, 90, 1, "VWXY ", Scroll{20, 24, 1}},  // clipped to the screen
    };
    for (const PcScrollCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "AH=" << int(c.function) << " rows " << c.top << ".." << c.bottom
                     << " columns " << c.left << ".." << c.right << " AL=" << c.lines);
        fillWithRowLetters(screen);
        // The backend lives through all cases, so scrolls left from the previous one would spoil
        // the comparison below.
        backend.scrolls.clear();
        // BH = 1Fh is the attribute for the new blanks; CX holds the top left corner and DX the
        // bottom right one, each with the row in the high byte.
        Registers r = regs(c.function, static_cast<std::uint8_t>(c.lines), 0x1F00,
                           static_cast<std::uint16_t>(c.top << 8 | c.left),
                           static_cast<std::uint16_t>(c.bottom << 8 | c.right));
        bios.pcVideo(r);
        // The last case reaches to row 30 and column 90. The expected area is clipped as the call
        // should clip it, which also keeps rowLetters inside the screen.
        int bottom = std::min(c.bottom, 24);
        int right = std::min(c.right, 79);
        EXPECT_EQ(rowLetters(screen, c.top, bottom, c.left, right + 1), c.expected);
        // Outside the window nothing changed; blanks made inside have attribute BH.
        for (int row = 0; row < TextScreen::rows; ++row) {
            for (int column = 0; column < TextScreen::columns; ++column) {
                bool inside = row >= c.top && row <= bottom && column >= c.left && column <= right;
                if (!inside) {
                    ASSERT_EQ(screen.charAt(row, column), 'A' + row) << row << "," << column;
                } else if (screen.charAt(row, column) == ' ') {
                    ASSERT_EQ(screen.attrAt(row, column), 0x1F) << row << "," << column;
                } else {
                    ASSERT_EQ(screen.attrAt(row, column), screen.charAt(row, column) - 'A');
                }
            }
        }
        if (c.scroll) {
            EXPECT_EQ(backend.scrolls, std::vector<Scroll>{*c.scroll});
        } else {
            EXPECT_TRUE(backend.scrolls.empty());
        }
    }
}

// One block move: count rows starting at row from go to row to, in the first columns cells of each
// row.
struct TiMoveCase {
    int from, to, count, columns;
    std::string expected;  // rowLetters of rows 0..24 in columns 0..columns-1
    std::optional<Scroll> scroll;
};

TEST_F(BiosTest, TiMovesRowsInBothDirectionsAndBlanksTheVacatedOnes) {
    // In {2, 4, 3}, C, D and E go to rows 4..6 and rows 2 and 3 turn blank. Source and target
    // share row 4, so copying from the top down would overwrite E before it was moved; the
    // opposite direction needs the opposite order. The reported scroll spans both blocks, rows
    // 2..6, with count from - to = -2.
    const TiMoveCase cases[] = {
        // The terminal layer's scroll up by 1 of rows 0..20: DX=1, BX=0, CL=20.
        {1, 0, 20, 80, "BCDEFGHIJKLMNOPQRSTU VWXY", Scroll{0, 20, 1}},
        // Its scroll down by 1: DX=0, BX=1, CL=20.
        {0, 1, 20, 80, " ABCDEFGHIJKLMNOPQRSTVWXY", Scroll{0, 20, -1}},
        {2, 4, 3, 80, "AB  CDEHIJKLMNOPQRSTUVWXY", Scroll{2, 6, -2}},
        {4, 2, 3, 80, "ABEFG  HIJKLMNOPQRSTUVWXY", Scroll{2, 6, 2}},
        {5, 2, 2, 80, "ABFGE  HIJKLMNOPQRSTUVWXY", Scroll{2, 6, 3}},      // apart: row 4 stays
        {0, 22, 5, 80, "   DEFGHIJKLMNOPQRSTUVABC", Scroll{0, 24, -22}},  // clipped to 3 rows
        {3, 2, 2, 10, "ABDE FGHIJKLMNOPQRSTUVWXY", std::nullopt},         // 10 columns only
        {3, 3, 4, 80, "ABCDEFGHIJKLMNOPQRSTUVWXY", std::nullopt},
        {30, 2, 4, 80, "ABCDEFGHIJKLMNOPQRSTUVWXY", std::nullopt},
    };
    for (const TiMoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to << " count "
                                        << c.count << " columns " << c.columns);
        fillWithRowLetters(screen);
        backend.scrolls.clear();
        // The move call has no room for an attribute, as BX holds the target row, so the colour of
        // the vacated rows is set by this earlier call.
        Registers attr = regs(0x16, 0, 0x001C);
        bios.tiVideo(attr);
        // BX is the target row, DX the source row, CH the number of columns and CL the number of
        // rows: 80 columns and 20 rows give CX = 5014h.
        Registers r = regs(0x06, 0, static_cast<std::uint16_t>(c.to),
                           static_cast<std::uint16_t>(c.columns << 8 | c.count),
                           static_cast<std::uint16_t>(c.from));
        bios.tiVideo(r);
        EXPECT_EQ(rowLetters(screen, 0, 24, 0, c.columns), c.expected);
        for (int row = 0; row < TextScreen::rows; ++row) {
            // Columns to the right of the block must keep their letters; for a full-width move
            // both strings are empty.
            EXPECT_EQ(rowText(screen, row, c.columns, 80), std::string(80 - c.columns, 'A' + row));
            if (screen.charAt(row, 0) == ' ')
                EXPECT_EQ(screen.attrAt(row, 0), 0x1C) << row;
            else
                EXPECT_EQ(screen.attrAt(row, 0), screen.charAt(row, 0) - 'A') << row;
        }
        if (c.scroll) {
            EXPECT_EQ(backend.scrolls, std::vector<Scroll>{*c.scroll});
        } else {
            EXPECT_TRUE(backend.scrolls.empty());
        }
    }
}

TEST_F(BiosTest, TiWriteUsesTheLastAttributeAndClearUsesItToo) {
    Registers attr = regs(0x16, 0, 0x001F);
    bios.tiVideo(attr);
    // DX = 0A05h puts the cursor on row 10, column 5, so the three Qs fill columns 5 to 7.
    Registers cursor = regs(0x02, 0, 0, 0, 0x0A05);
    bios.tiVideo(cursor);
    Registers write = regs(0x0A, 'Q', 0x0007, 3);  // BX is no attribute here
    bios.tiVideo(write);
    EXPECT_EQ(rowText(screen, 10, 4, 9), " QQQ ");
    EXPECT_EQ(screen.attrAt(10, 7), 0x1F);
    EXPECT_EQ(screen.cursorRow, 10);
    EXPECT_EQ(screen.cursorColumn, 5);
    EXPECT_TRUE(screen.tiAttributes);

    Registers shape = regs(0x01, 0, 0, 0x600B);
    bios.tiVideo(shape);
    EXPECT_EQ(bios.tiCursorShape(), 0x600B);

    // A different attribute from the 1Fh used for the write, so the clear must pick up the latest
    // setting and not an earlier one.
    Registers normal = regs(0x16, 0, 0x000F);
    bios.tiVideo(normal);
    Registers clear = regs(0x13);
    bios.tiVideo(clear);
    for (int i = 0; i < TextScreen::rows * TextScreen::columns; ++i) {
        ASSERT_EQ(screen.chars[i], ' ') << i;
        ASSERT_EQ(screen.attrs[i], 0x0F) << i;
    }
    EXPECT_EQ(screen.cursorRow, 0);
    EXPECT_EQ(screen.cursorColumn, 0);
}

TEST_F(BiosTest, KeyboardWaitsAndReportsAWaitingKeyWithoutTakingIt) {
    // Both keyboard interrupts must behave alike. Each round takes both keys it queued, so the
    // final peek finds nothing and the next round starts empty.
    for (bool ti : {false, true}) {
        SCOPED_TRACE(ti ? "4Ah" : "16h");
        auto call = [&](Registers& r) { ti ? bios.tiKeyboard(r) : bios.pcKeyboard(r); };
        // The high byte of a key word comes back in AH and the low byte in AL: 1E01h gives AH =
        // 1Eh, AL = 01h.
        backend.keys = {0x1E01, 0x4800};

        Registers peek = regs(0x01);
        call(peek);
        EXPECT_FALSE(peek.zeroFlag);
        EXPECT_EQ(peek.al, 0x01);
        EXPECT_EQ(peek.ah, 0x1E);
        // FakeBackend's waitKey removes the key it returns, so a second peek and then a read
        // giving the same key prove that peeking did not lose it.
        Registers again = regs(0x01);
        call(again);
        EXPECT_EQ(again.al, 0x01);

        Registers first = regs(0x00);
        call(first);
        EXPECT_EQ(first.al, 0x01);
        EXPECT_EQ(first.ah, 0x1E);
        Registers second = regs(0x00);
        call(second);
        EXPECT_EQ(second.al, 0x00);
        EXPECT_EQ(second.ah, 0x48);

        Registers none = regs(0x01);
        call(none);
        EXPECT_TRUE(none.zeroFlag);
    }
}

TEST(BiosTrace, RecordsEachCallWithItsEntryRegistersAndFormatsIt) {
    FakeBackend backend;
    backend.keys = {0x1C0D};
    Bios bios(backend);
    std::vector<TraceEntry> trace;
    bios.traceTo(&trace);
    Registers write = regs(0x09, 'A', 0x0007, 1);
    bios.pcVideo(write);
    // This call returns the key 1C0Dh in AH and AL, yet its trace line below shows both as 00,
    // because the registers are recorded on entry.
    Registers key = regs(0x00);
    bios.pcKeyboard(key);
    Registers move = regs(0x06, 0, 0x0000, 0x5014, 0x0001);
    bios.tiVideo(move);
    Registers peek = regs(0x01);
    bios.tiKeyboard(peek);
    Registers dos = regs(0x33, 0x01, 0, 0, 0x0000);
    // A DOS call is not carried out by Bios here; record just adds it to the same trace, in order
    // with the others.
    bios.record(0x21, dos);
    // A null pointer turns tracing off, so the write that follows must not add a sixth line.
    bios.traceTo(nullptr);
    bios.pcVideo(write);

    std::vector<std::string> lines;
    for (const TraceEntry& entry : trace) lines.push_back(formatTraceEntry(entry));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "10h AH=09 AL=41 BX=0007 CX=0001 DX=0000",
                         "16h AH=00 AL=00 BX=0000 CX=0000 DX=0000",
                         "49h AH=06 AL=00 BX=0000 CX=5014 DX=0001",
                         "4Ah AH=01 AL=00 BX=0000 CX=0000 DX=0000",
                         "21h AH=33 AL=01 BX=0000 CX=0000 DX=0000",
                     }));
}

}  // namespace
}  // namespace bios

namespace bios {
namespace {

TEST(TiAttributes, ShowAsPcColoursWithTheHighlightAsIntensity) {
    struct Case {
        std::uint8_t ti, pc;
    };
    // The low three bits give the colour and bit 4 becomes the PC intensity bit 08h: 1Eh has
    // colour 6 plus highlight, so 0Eh. Bit 3 adds nothing, as 0Dh gives 05h.
    const Case cases[] = {
        {0x0F, 0x07},  // normal
        {0x1F, 0x0F},  // normal, highlighted
        {0x0D, 0x05},  // colour 5 (magenta)
        {0x1E, 0x0E},  // colour 6 highlighted: yellow
        {0x09, 0x01},  // colour 1 (blue)
        {0xE2, 0x02},  // bits 5-7 are not shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tiToPcAttribute(c.ti), c.pc) << "TI attribute " << int(c.ti);
    }
    TextScreen screen;
    screen.attrs[5] = 0x1F;
    // The stored byte stays 1Fh throughout; the screen's tiAttributes flag alone decides whether
    // it is shown as it is or converted to 0Fh.
    EXPECT_EQ(displayAttribute(screen, 5), 0x1F);
    screen.tiAttributes = true;
    EXPECT_EQ(displayAttribute(screen, 5), 0x0F);
}

}  // namespace
}  // namespace bios
