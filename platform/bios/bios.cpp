// The BIOS video and keyboard services on the emulated screen.
//
// Rules shared by both machines:
// - A write starts at the cursor, runs on into the following rows and stops at the end of the
//   screen; the cursor does not move. A cursor off the screen (a column of 80 or more, for
//   instance column -1 handed over as FFh) writes nothing.
// - Scroll and move requests are clipped to the screen.
// - Every key service reads the backend; keys are PC (character, scan) pairs on both machines.
//
// TI Professional: every fill (the vacated rows of a move, the cleared screen) uses blanks with
// the attribute of the last set-attribute call; clearing the screen also homes the cursor.
#include "platform/bios/bios.h"

#include <algorithm>
#include <cstring>

#include "platform/bios/keys.h"

namespace bios {

namespace {
constexpr int cells = TextScreen::rows * TextScreen::columns;
constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t pcNormal = 0x07;
}  // namespace

Bios::Bios(Backend& backend) : backend_(backend) {
    screen_.chars.fill(blank);
    screen_.attrs.fill(pcNormal);
}

void Bios::record(std::uint8_t interrupt, const Registers& regs) {
    if (trace_ != nullptr) trace_->push_back(TraceEntry{interrupt, regs});
}

void Bios::writeCells(std::uint8_t ch, std::uint8_t attr, int count) {
    if (screen_.cursorRow < 0 || screen_.cursorRow >= TextScreen::rows ||
        screen_.cursorColumn < 0 || screen_.cursorColumn >= TextScreen::columns) {
        return;
    }
    int start = screen_.cursorRow * TextScreen::columns + screen_.cursorColumn;
    int end = std::min(cells, start + count);
    for (int i = start; i < end; ++i) {
        screen_.chars[i] = ch;
        screen_.attrs[i] = attr;
    }
}

void Bios::fillRows(int first, int last, int left, int right, std::uint8_t attr) {
    for (int row = first; row <= last; ++row) {
        for (int column = left; column <= right; ++column) {
            screen_.charAt(row, column) = blank;
            screen_.attrAt(row, column) = attr;
        }
    }
}

// 10h functions 06h (up) and 07h (down): the window CH..DH rows, CL..DL columns moves by AL
// lines, AL = 0 or at least the window's height blanks it; new lines are blanks of attribute BH.
void Bios::scrollWindow(const Registers& regs, bool up) {
    int top = high(regs.cx);
    int left = low(regs.cx);
    int bottom = std::min<int>(high(regs.dx), TextScreen::rows - 1);
    int right = std::min<int>(low(regs.dx), TextScreen::columns - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    int lines = regs.al;
    std::uint8_t fill = high(regs.bx);
    if (lines == 0 || lines >= height) {
        fillRows(top, bottom, left, right, fill);
        return;
    }
    int width = right - left + 1;
    if (up) {
        for (int row = top; row + lines <= bottom; ++row) {
            std::memcpy(&screen_.charAt(row, left), &screen_.charAt(row + lines, left), width);
            std::memcpy(&screen_.attrAt(row, left), &screen_.attrAt(row + lines, left), width);
        }
        fillRows(bottom - lines + 1, bottom, left, right, fill);
    } else {
        for (int row = bottom; row - lines >= top; --row) {
            std::memcpy(&screen_.charAt(row, left), &screen_.charAt(row - lines, left), width);
            std::memcpy(&screen_.attrAt(row, left), &screen_.attrAt(row - lines, left), width);
        }
        fillRows(top, top + lines - 1, left, right, fill);
    }
    if (left == 0 && right == TextScreen::columns - 1) {
        backend_.rowsScrolled(screen_, top, bottom, up ? lines : -lines);
    }
}

// 49h function 06h: `count` rows of `columns` columns (from column 0) move from row `from` to
// row `to`, overlapping or not; source rows that the move does not cover are blanked.
void Bios::moveRows(int from, int to, int count, int columns) {
    columns = std::min(columns, TextScreen::columns);
    if (from >= TextScreen::rows || to >= TextScreen::rows || columns <= 0) return;
    count = std::min({count, TextScreen::rows - from, TextScreen::rows - to});
    if (count <= 0 || from == to) return;
    std::size_t width = static_cast<std::size_t>(columns);
    auto rowsOf = [&](std::array<std::uint8_t, cells>& plane) {
        // Row by row in the direction that never reads a row already overwritten.
        if (to < from) {
            for (int i = 0; i < count; ++i) {
                std::memmove(&plane[(to + i) * TextScreen::columns],
                             &plane[(from + i) * TextScreen::columns], width);
            }
        } else {
            for (int i = count - 1; i >= 0; --i) {
                std::memmove(&plane[(to + i) * TextScreen::columns],
                             &plane[(from + i) * TextScreen::columns], width);
            }
        }
    };
    rowsOf(screen_.chars);
    rowsOf(screen_.attrs);
    // The vacated rows: those of the source that lie outside the destination.
    if (to < from) {
        fillRows(std::max(from, to + count), from + count - 1, 0, columns - 1, tiAttribute_);
    } else {
        fillRows(from, std::min(to, from + count) - 1, 0, columns - 1, tiAttribute_);
    }
    if (columns == TextScreen::columns) {
        if (to < from) {
            backend_.rowsScrolled(screen_, to, from + count - 1, from - to);
        } else {
            backend_.rowsScrolled(screen_, from, to + count - 1, -(to - from));
        }
    }
}

void Bios::pcVideo(Registers& regs) {
    record(0x10, regs);
    switch (regs.ah) {
    case 0x00:  // set mode: every mode is the 80x25 colour text screen, cleared
        fillRows(0, TextScreen::rows - 1, 0, TextScreen::columns - 1, pcNormal);
        screen_.cursorRow = 0;
        screen_.cursorColumn = 0;
        break;
    case 0x02:  // set cursor (page BH: there is only page 0)
        screen_.cursorRow = high(regs.dx);
        screen_.cursorColumn = low(regs.dx);
        break;
    case 0x05:  // select display page: page 0 is the only one
        break;
    case 0x06: scrollWindow(regs, true); break;
    case 0x07: scrollWindow(regs, false); break;
    case 0x09:  // write AL with attribute BL, CX times
        writeCells(regs.al, low(regs.bx), regs.cx);
        break;
    default: break;
    }
}

void Bios::tiVideo(Registers& regs) {
    record(0x49, regs);
    screen_.tiAttributes = true;
    switch (regs.ah) {
    case 0x01:  // cursor shape
        tiCursorShape_ = regs.cx;
        break;
    case 0x02:
        screen_.cursorRow = high(regs.dx);
        screen_.cursorColumn = low(regs.dx);
        break;
    case 0x06:  // move CL rows of CH columns from row DX to row BX
        moveRows(regs.dx, regs.bx, low(regs.cx), high(regs.cx));
        break;
    case 0x0A:  // write AL CX times with the current attribute
        writeCells(regs.al, tiAttribute_, regs.cx);
        break;
    case 0x13:  // clear screen
        fillRows(0, TextScreen::rows - 1, 0, TextScreen::columns - 1, tiAttribute_);
        screen_.cursorRow = 0;
        screen_.cursorColumn = 0;
        break;
    case 0x16:  // set attribute
        tiAttribute_ = low(regs.bx);
        break;
    default: break;
    }
}

// 16h and 4Ah: function 00h waits for a key (AL character, AH scan code); function 01h reports
// whether one is waiting (zero flag set when none) and, if so, which, leaving it waiting.
void Bios::keyboard(Registers& regs) {
    switch (regs.ah) {
    case 0x00: {
        KeyWord key = pendingKey_ ? *pendingKey_ : backend_.waitKey(screen_);
        pendingKey_.reset();
        regs.al = keyCharacter(key);
        regs.ah = keyScan(key);
        break;
    }
    case 0x01:
        if (!pendingKey_ && backend_.keyWaiting()) pendingKey_ = backend_.waitKey(screen_);
        regs.zeroFlag = !pendingKey_;
        if (pendingKey_) {
            regs.al = keyCharacter(*pendingKey_);
            regs.ah = keyScan(*pendingKey_);
        }
        break;
    default: break;
    }
}

void Bios::pcKeyboard(Registers& regs) {
    record(0x16, regs);
    keyboard(regs);
}

void Bios::tiKeyboard(Registers& regs) {
    record(0x4A, regs);
    keyboard(regs);
}

}  // namespace bios
