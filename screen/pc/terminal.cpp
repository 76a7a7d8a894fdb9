// The IBM PC half of the terminal layer: video service interrupt 10h, keyboard service 16h.
//   set cursor     AH=02h BH=0 DH=row DL=column
//   write          AH=09h AL=character BL=write attribute BH=0 CX=count
//   clear screen   AH=00h AL=03h (80x25 colour text), then AH=05h AL=00h (display page 0)
//   scroll up/down AH=06h/07h AL=count CH=top row CL=0 DH=bottom row DL=79 BH=07h
// The attribute is kept in the write attribute and handed to each write.
#include "screen/terminal.h"

namespace screen {

namespace {
constexpr std::uint8_t normalForeground = 0x07;
constexpr std::uint8_t normalBackground = 0x00;
constexpr std::uint8_t highlightBit = 0x08;  // intensity
}  // namespace

void Terminal::setConstants() {
    normalForeground_ = normalForeground;
    normalBackground_ = normalBackground;
    highlightBit_ = highlightBit;
}

void Terminal::videoCall() { bios_.pcVideo(video_); }

void Terminal::keyboardCall() { bios_.pcKeyboard(keyboard_); }

void Terminal::biosSetCursor() {
    video_.ah = 0x02;
    bios::setHigh(video_.bx, 0);
    video_.dx = static_cast<std::uint16_t>((static_cast<std::uint8_t>(row_) << 8) |
                                           static_cast<std::uint8_t>(column_));
    videoCall();
}

void Terminal::biosWrite(std::uint8_t ch, int count) {
    video_.ah = 0x09;
    video_.al = ch;
    video_.bx = writeAttribute_;  // BH = 0, BL = write attribute
    video_.cx = static_cast<std::uint16_t>(count);
    videoCall();
}

void Terminal::attributeChanged() { writeAttribute_ = currentAttribute_; }

void Terminal::biosClearScreen() {
    video_.ah = 0x00;
    video_.al = 0x03;
    videoCall();
    video_.ah = 0x05;
    video_.al = 0x00;
    videoCall();
}

void Terminal::biosScroll(bool up, int topRow, int bottomRow, int count) {
    video_.ah = up ? 0x06 : 0x07;
    video_.al = static_cast<std::uint8_t>(count);
    video_.cx = static_cast<std::uint16_t>(static_cast<std::uint8_t>(topRow) << 8);
    video_.dx = static_cast<std::uint16_t>((static_cast<std::uint8_t>(bottomRow) << 8) | 79);
    bios::setHigh(video_.bx, normalForeground);
    videoCall();
}

void Terminal::setColour(int colour) {
    currentAttribute_ = static_cast<std::uint8_t>((currentAttribute_ & 0x88) | (colour & 0x07));
    attributeChanged();
}

void Terminal::normalAttribute() {
    currentAttribute_ = static_cast<std::uint8_t>((currentAttribute_ & 0x8F) | 0x07);
    attributeChanged();
}

// Cursor to row 24, one character 0 there in the normal attribute, break checking as found.
void Terminal::endTerminal() {
    moveCursor(screenRows - 1, 0);
    video_.ah = 0x09;
    video_.al = 0x00;
    video_.bx = static_cast<std::uint16_t>(normalForeground | normalBackground);
    video_.cx = 1;
    videoCall();
    setBreakChecking(savedBreakState_);
}

}  // namespace screen
