// The console backend: the emulated screen on the host terminal through ncurses.
//
// - Shown when the program waits for a key: only the cells that changed since the last time
//   are sent; the glyphs of the PC character set as Unicode, PC colours in the PC palette, the
//   intensity bit as a bright colour (or bold on an 8-colour terminal). Scrolls reach the
//   terminal as scrolls, so moving a region by a line costs about a line of output.
// - A terminal smaller than 80x25 shows "Terminal too small: 80x25 needed", the size it has,
//   and that q or Ctrl-C quits, until it is made large enough; other keys typed meanwhile are
//   not delivered, since nothing they do could be seen. q or Ctrl-C there gives the terminal
//   back and ends the program with status 1, repeating the notice on standard error; once keys
//   have been delivered the notice warns that quitting there writes nothing. A larger terminal
//   shows the screen at its top left.
// - Keys become PC (character, scan) words: raw mode (Ctrl-C is character 3), arrows, F1 to F4,
//   Ins, Del, Home, End, Page Up/Down, Backspace (either code) as 8, Enter as 13, Tab, Esc after a
//   short delay, Alt-C as ESC then "c" or as the 8-bit meta character, control keys, and typed
//   Unicode characters that the PC character set has.
// - Bracketed paste is on while the program has the terminal (when the terminal's description
//   has it: the "BE" and "BD" strings), off around a child, on a stop and at the end; keys that
//   arrive between the paste marks are delivered as pasted (keyPasted). Without it, pasted text
//   is typed keys, as it always was.
// - While a child program runs with its output redirected, the terminal stays raw and keys
//   typed are read as they come: kept as type-ahead, but for Ctrl-C, which interrupts the child
//   (platform/dos/child.h). After any child, and when continued during one, the terminal's
//   modes are set again (raw, or as the shell had them while handed back); after a stop and
//   continue the screen is redrawn.
// - Around a child program the terminal is handed back (curses mode ends, the child's output
//   stays visible). While it is handed back, rows the program writes are printed as plain lines
//   below the child's output and keys are read directly, so a "press a key" prompt works. Taking
//   the terminal back redraws the whole screen at the next flush.
// - finish() ends curses mode; SIGTERM, SIGHUP, SIGINT and SIGQUIT restore the terminal before
//   the program dies, also while it is handed back. When the keyboard input ends (the terminal
//   hangs up, standard input reaches its end) the program ends with status 1 and
//   "Keyboard input ended" on standard error, instead of waiting for ever.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/bios/backend.h"
#include "platform/bios/textscreen.h"

struct screen;  // the curses SCREEN

namespace bios {

class ConsoleBackend : public Backend {
public:
    // Takes the terminal; ends the program (ProgramEnd) with status 1 and a message when it
    // cannot.
    ConsoleBackend();
    ~ConsoleBackend() override;
    ConsoleBackend(const ConsoleBackend&) = delete;
    ConsoleBackend& operator=(const ConsoleBackend&) = delete;

    KeyWord waitKey(const TextScreen& screen) override;
    bool keyWaiting() override;
    bool keyPasted() const override { return lastPasted_; }
    void present(const TextScreen& screen) override;
    void rowsScrolled(const TextScreen& screen, int top, int bottom, int count) override;
    void releaseConsole(const TextScreen& screen) override;
    void reclaimConsole() override;
    int typeAheadHandle() override;
    bool takeTypeAhead() override;
    bool consoleReleased() const override { return released_; }
    void retakeTerminal(bool continued) override;
    void finish(const TextScreen& screen) override;

private:
    static constexpr int cells = TextScreen::rows * TextScreen::columns;
    static constexpr std::uint32_t unknownCell = 0xFFFFFFFF;

    void flush(const TextScreen& screen);
    bool tooSmall() const;
    void showNotice();
    void forgetShown() { shown_.fill(unknownCell); }
    short pairFor(int foreground, int background);
    int cellAttributes(std::uint8_t pcAttribute, short& pair);
    std::optional<KeyWord> readCursesKey(bool wait);
    std::optional<KeyWord> afterCursesEscape();
    std::optional<KeyWord> notePasteMark(std::optional<KeyWord> key);
    void takeKey(std::optional<KeyWord> key);
    KeyWord nextQueued();
    // The keyboard is gone (hung up, or standard input at its end): give the terminal back and
    // end the program (ProgramEnd) with status 1, as nothing more can be typed.
    [[noreturn]] void endForLostKeyboard();
    // q or Ctrl-C at the too-small notice: give the terminal back and end with status 1.
    [[noreturn]] void quitAtNotice();

    // While the terminal is handed back.
    void printChangedRows(const TextScreen& screen);
    std::optional<KeyWord> readReleasedKey(bool wait);
    void rawTerminal();
    void shellTerminal();

    ::screen* terminal_ = nullptr;
    std::array<std::uint32_t, cells> shown_{};  // what the curses screen holds, per cell
    std::array<short, 128> pairs_{};            // colour pair per (foreground 0-15, background)
    short nextPair_ = 1;
    bool colours_ = false;
    bool brightColours_ = false;
    bool noticeShown_ = false;
    bool keysDelivered_ = false;  // a key has reached the program (its text may have changed)
    int shownLines_ = 0;          // the terminal size at the last flush
    int shownColumns_ = 0;
    bool released_ = false;
    bool finished_ = false;
    struct QueuedKey {
        KeyWord key;
        bool pasted;  // it came between the paste marks
    };
    std::deque<QueuedKey> queued_;
    bool pasting_ = false;     // the paste start has come, its end not yet
    bool lastPasted_ = false;  // of the key waitKey returned last

    TextScreen printed_{};  // while handed back: the screen as last printed
    termios shellModes_{};
    bool rawNow_ = false;
};

}  // namespace bios
