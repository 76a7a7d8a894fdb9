// The half of the terminal layer that is the same on both machines: the layer's cursor and
// write rules, clearing built on the write call, keys and the cooked-mode interrupt, echo and
// raw mode, and the DOS break-checking calls. Compiled into hv_screen_pc and hv_screen_ti
// beside each machine's own calls.
#include "platform/bios/programend.h"
#include "screen/terminal.h"

namespace screen {

// Keeps the cursor in row_ and column_ and turns screen, key and break requests into register
// blocks for the machine's BIOS and for DOS. Most operations change the two fields first and then
// push them out with biosSetCursor, because a biosWrite is not counted on to move the cursor.
// initTerminal has to run first: it loads the attribute constants and reads the break state that
// rawOff later puts back.
Terminal::Terminal(bios::Bios& bios, dos::BreakFlag& breakFlag)
    : bios_(bios), breakFlag_(breakFlag) {}

void Terminal::initTerminal() {
    video_ = {};
    keyboard_ = {};
    dos_ = {};
    // Must come before the attribute is built from these constants; on the TI the result is 0x0F |
    // 0x00 = 0x0F.
    setConstants();
    currentAttribute_ = static_cast<std::uint8_t>(normalForeground_ | normalBackground_);
    writeAttribute_ = currentAttribute_;
    echo_ = true;
    raw_ = false;
    clearScreen();
    // Function 33h with AL = 0 asks DOS for the break-checking state, returned in DL. It is read
    // here, before rawOn can change it.
    dos_.ah = 0x33;
    dos_.al = 0x00;
    dosCall();
    savedBreakState_ = bios::low(dos_.dx);
}

void Terminal::moveCursor(int row, int column) {
    row_ = static_cast<std::int16_t>(row);
    column_ = static_cast<std::int16_t>(column);
    biosSetCursor();
}

void Terminal::writeChar(char ch) {
    switch (ch) {
    case '\n':
        ++row_;
        column_ = 0;
        break;
    case '\r': column_ = 0; break;
    case '\b': --column_; break;
    default: writeGlyph(ch); return;
    }
    biosSetCursor();
}

// Draws control codes as characters too, where writeChar would move the cursor for a newline,
// return or backspace. Window::drawLine relies on this to keep a line's text on its own row.
void Terminal::writeGlyph(char ch) {
    biosWrite(static_cast<std::uint8_t>(ch), 1);
    ++column_;
    biosSetCursor();
}

void Terminal::writeString(std::string_view text) {
    for (char ch : text) writeChar(ch);
}

void Terminal::clearToEndOfLine() {
    biosWrite(' ', screenColumns - column_);
    biosSetCursor();
}

// The first pass blanks from the cursor column, later passes whole rows. With 25 rows, a start on
// row 23 takes two passes; the start position is then put back.
void Terminal::clearToBottom() {
    const std::int16_t startRow = row_;
    const std::int16_t startColumn = column_;
    for (;;) {
        biosSetCursor();
        biosWrite(' ', screenColumns - column_);
        if (row_ >= screenRows - 1) break;
        ++row_;
        column_ = 0;
    }
    row_ = startRow;
    column_ = startColumn;
    biosSetCursor();
}

void Terminal::clearScreen() {
    biosClearScreen();
    row_ = 0;
    column_ = 0;
}

void Terminal::scrollRegionUp(int topRow, int bottomRow, int count) {
    biosScroll(true, topRow, bottomRow, count);
}

void Terminal::scrollRegionDown(int topRow, int bottomRow, int count) {
    biosScroll(false, topRow, bottomRow, count);
}

void Terminal::highlightOn() {
    currentAttribute_ = static_cast<std::uint8_t>(currentAttribute_ | highlightBit_);
    attributeChanged();
}

void Terminal::highlightOff() {
    currentAttribute_ = static_cast<std::uint8_t>(currentAttribute_ & ~highlightBit_);
    attributeChanged();
}

bios::KeyWord Terminal::waitKeyWord() {
    keyboard_.ah = 0x00;
    keyboardCall();
    return static_cast<bios::KeyWord>((keyboard_.ah << 8) | keyboard_.al);
}

// A key word of 0 is Ctrl-Break; a character code of 3 is Ctrl-C.
static bool isInterruptKey(bios::KeyWord word) { return word == 0 || (word & 0xFF) == 3; }

unsigned char Terminal::getKey() {
    const bios::KeyWord word = waitKeyWord();
    // Tested before the key is translated, since the key word 0 of Ctrl-Break would otherwise come
    // out as key 128.
    if (!raw_ && isInterruptKey(word)) {
        endTerminal();
        exitProgram(1);
    }
    const std::uint8_t character = bios::low(word);
    unsigned char key;
    if (character == 0) {
        // Keys without a character are told apart by their high byte: the word 0x3B00 gives 128 +
        // 59 = 187.
        key = static_cast<unsigned char>(128 + bios::high(word));
    } else if (!raw_ && character == keys::enter) {
        key = keys::lineFeed;
    } else {
        key = character;
    }
    if (echo_) writeChar(static_cast<char>(key));
    return key;
}

bool Terminal::keyAvailable() {
    keyboard_.ah = 0x01;
    keyboardCall();
    return !keyboard_.zeroFlag;
}

// The key-waiting call also tells which key waits (AL, AH); only an interrupt key is taken.
void Terminal::checkInterrupt() {
    // In raw mode the keyboard is not even polled, so an interrupt key stays queued for getKey to
    // return as an ordinary key.
    if (raw_ || !keyAvailable()) return;
    if (!isInterruptKey(static_cast<bios::KeyWord>((keyboard_.ah << 8) | keyboard_.al))) return;
    waitKeyWord();
    endTerminal();
    exitProgram(1);
}

void Terminal::rawOn() {
    raw_ = true;
    setBreakChecking(0);
}

void Terminal::rawOff() {
    raw_ = false;
    setBreakChecking(savedBreakState_);
}

void Terminal::dosCall() {
    bios_.record(0x21, dos_);
    breakFlag_.call(dos_);
}

void Terminal::setBreakChecking(std::uint8_t state) {
    dos_.ah = 0x33;
    dos_.al = 0x01;
    bios::setLow(dos_.dx, state);
    dosCall();
}

void Terminal::releaseConsole() { bios_.backend().releaseConsole(bios_.screen()); }

void Terminal::reclaimConsole() { bios_.backend().reclaimConsole(); }

// Does not return: the throw unwinds to whoever catches ProgramEnd, so getKey never goes on to
// translate an interrupt key.
void Terminal::exitProgram(int status) {
    bios_.backend().finish(bios_.screen());
    throw bios::ProgramEnd{status};
}

}  // namespace screen
