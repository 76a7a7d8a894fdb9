// The TI Professional half of the terminal layer: video service interrupt 49h, keyboard 4Ah.
//   set cursor     AH=02h DH=row DL=column
//   write          AH=0Ah AL=character CX=count (attribute from the last set-attribute call)
//   set attribute  AH=16h BX=attribute
//   clear screen   AH=13h
//   move rows      AH=06h AL=0 DX=first row moved BX=row it goes to CL=rows moved CH=80
//   cursor shape   AH=01h CX=600Bh (at exit)
// Every change of the current attribute is handed to the BIOS at once.
#include "screen/terminal.h"

namespace screen {

namespace {
constexpr std::uint8_t normalForeground = 0x0F;
constexpr std::uint8_t normalBackground = 0x00;
constexpr std::uint8_t highlightBit = 0x10;
}  // namespace

void Terminal::setConstants() {
    normalForeground_ = normalForeground;
    normalBackground_ = normalBackground;
    highlightBit_ = highlightBit;
}

void Terminal::videoCall() { bios_.tiVideo(video_); }

void Terminal::keyboardCall() { bios_.tiKeyboard(keyboard_); }

void Terminal::biosSetCursor() {
    video_.ah = 0x02;
    video_.dx = static_cast<std::uint16_t>((static_cast<std::uint8_t>(row_) << 8) |
                                           static_cast<std::uint8_t>(column_));
    videoCall();
}

void Terminal::biosWrite(std::uint8_t ch, int count) {
    video_.ah = 0x0A;
    video_.al = ch;
    video_.cx = static_cast<std::uint16_t>(count);
    videoCall();
}

void Terminal::attributeChanged() {
    video_.ah = 0x16;
    video_.bx = currentAttribute_;
    videoCall();
}

void Terminal::biosClearScreen() {
    video_.ah = 0x13;
    videoCall();
}

// The region's rows top..bottom move by count: up, the rows from top + count go to top; down,
// the rows from top go to top + count. Either way bottom - top - count + 1 rows of 80 columns.
void Terminal::biosScroll(bool up, int topRow, int bottomRow, int count) {
    video_.ah = 0x06;
    video_.al = 0;
    video_.dx = static_cast<std::uint16_t>(up ? topRow + count : topRow);
    video_.bx = static_cast<std::uint16_t>(up ? topRow : topRow + count);
    video_.cx = static_cast<std::uint16_t>(
        (80 << 8) | static_cast<std::uint8_t>(bottomRow - topRow - count + 1));
    videoCall();
}

void Terminal::setColour(int colour) {
    currentAttribute_ = static_cast<std::uint8_t>((currentAttribute_ & 0xF8) | (colour & 0x07));
    attributeChanged();
}

void Terminal::normalAttribute() {
    currentAttribute_ = static_cast<std::uint8_t>(currentAttribute_ | 0x0F);
    attributeChanged();
}

// Cursor shape back, the normal attribute, cursor to row 24, break checking as found.
void Terminal::endTerminal() {
    video_.ah = 0x01;
    video_.cx = 0x600B;
    videoCall();
    video_.ah = 0x16;
    video_.bx = static_cast<std::uint16_t>(normalForeground | normalBackground);
    videoCall();
    moveCursor(screenRows - 1, 0);
    setBreakChecking(savedBreakState_);
}

}  // namespace screen
