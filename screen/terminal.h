// The terminal layer: the only code that touches the screen and the keyboard. Cursor, write,
// clear, scroll, attribute and key operations in the manner of a curses library, each done with
// direct BIOS calls, one character at a time. The class is the same for both machines; its
// build-specific half lives in screen/pc/terminal.cpp (IBM PC: interrupts 10h and 16h) and
// screen/ti/terminal.cpp (TI Professional: 49h and 4Ah). A program links exactly one of the two
// libraries, hv_screen_pc or hv_screen_ti. Both use DOS function 33h (interrupt 21h) for the
// Ctrl-Break checking flag; that call is also recorded in the BIOS trace.
//
// The layer keeps its own cursor and never reads the screen or the BIOS cursor back. Registers
// that a call does not set keep the value of the previous call through the same register record
// (one record each for video, keyboard and DOS calls).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bios/backend.h"
#include "platform/bios/bios.h"
#include "platform/bios/registers.h"
#include "platform/dos/breakflag.h"
#include "screen/keys.h"

namespace screen {

constexpr int screenRows = 25;
constexpr int screenColumns = 80;

class Terminal {
public:
    Terminal(bios::Bios& bios, dos::BreakFlag& breakFlag);

    // Constants and state to their start values, clearScreen, then read and save the DOS
    // Ctrl-Break checking state.
    void initTerminal();

    void moveCursor(int row, int column);
    // Line feed: next row, column 0. Carriage return: column 0. Backspace: column - 1. Any other
    // character is written once at the cursor with the current attribute, then column + 1.
    // Then the BIOS cursor is set to the layer's cursor. No wrap, no scrolling.
    void writeChar(char ch);
    void writeString(std::string_view text);
    // Writes the character at the cursor as it is, whatever its code (line feed, carriage
    // return and backspace too), then column + 1; the BIOS calls of an ordinary writeChar.
    // The window shows line text with it, so a control character in a line is a glyph.
    void writeGlyph(char ch);
    // Blanks from the cursor to column 79 in one call; the cursor does not move.
    void clearToEndOfLine();
    // Blanks from the cursor to the end of row 24; the cursor ends where it started.
    void clearToBottom();
    // The whole screen blank; cursor row and column 0.
    void clearScreen();
    void scrollRegionUp(int topRow, int bottomRow, int count);
    void scrollRegionDown(int topRow, int bottomRow, int count);

    // Colour numbers are 3-bit foreground codes (0 to 7).
    void setColour(int colour);
    void highlightOn();
    void highlightOff();
    void normalAttribute();

    // Waits for a key. In cooked mode Ctrl-C or Ctrl-Break ends the program (endTerminal, exit
    // status 1) and Enter comes back as a line feed; in raw mode Ctrl-C is 3, Ctrl-Break 128 and
    // Enter 13. With echo on the key is written.
    unsigned char getKey();
    bool keyAvailable();
    // Whether the key getKey returned last was pasted (it came inside a bracketed paste of the
    // host terminal) rather than typed. Never so on a PC; the console backend can tell.
    bool keyPasted() { return bios_.backend().keyPasted(); }
    // Cooked mode only: a waiting Ctrl-C or Ctrl-Break ends the program with status 1.
    void checkInterrupt();

    void echoOn() { echo_ = true; }
    void echoOff() { echo_ = false; }
    void rawOn();   // and DOS break checking off
    void rawOff();  // and DOS break checking back as found at start
    // Puts the screen state back for DOS (cursor on row 24, normal attribute, break checking
    // as found). Leaves the raw flag alone.
    void endTerminal();

    // Around a child program that writes to the console: the host terminal is handed over
    // after endTerminal and taken back once the user has seen the child's output.
    void releaseConsole();
    void reclaimConsole();

    // Ends the program with `status`: the BIOS backend finishes first (a headless run writes
    // its screen file), then the run unwinds to main (bios::ProgramEnd), which returns the
    // status. Call endTerminal (or the window's endScreen) before.
    [[noreturn]] void exitProgram(int status);

    // The layer's state, for the window and for tests.
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    std::uint8_t currentAttribute() const { return currentAttribute_; }
    bool echo() const { return echo_; }
    bool raw() const { return raw_; }
    bios::Bios& bios() { return bios_; }

private:
    // The build-specific calls (screen/pc/terminal.cpp, screen/ti/terminal.cpp).
    void setConstants();
    void biosSetCursor();
    void biosWrite(std::uint8_t ch, int count);
    void attributeChanged();
    void biosClearScreen();
    void biosScroll(bool up, int topRow, int bottomRow, int count);
    void videoCall();
    void keyboardCall();

    // Shared.
    void dosCall();
    void setBreakChecking(std::uint8_t state);
    bios::KeyWord waitKeyWord();

    bios::Bios& bios_;
    dos::BreakFlag& breakFlag_;

    std::int16_t row_ = 0;
    std::int16_t column_ = 0;
    std::uint8_t currentAttribute_ = 0;
    std::uint8_t writeAttribute_ = 0;  // IBM PC only: handed to each write
    std::uint8_t normalForeground_ = 0;
    std::uint8_t normalBackground_ = 0;
    std::uint8_t highlightBit_ = 0;
    bool echo_ = true;
    bool raw_ = false;
    std::uint8_t savedBreakState_ = 0;

    bios::Registers video_{};
    bios::Registers keyboard_{};
    bios::Registers dos_{};
};

}  // namespace screen
