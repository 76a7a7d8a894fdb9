// The host side of the emulated screen and keyboard. The BIOS services act on a TextScreen;
// a backend shows that screen somewhere and supplies keys. Two exist: the console (the host
// terminal through ncurses) and the headless one driven by WENKEYS and WENSCREEN.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bios/textscreen.h"

namespace bios {

// A key as the keyboard service delivers it: character code in the low byte, scan code in the
// high byte. A key whose character code is 0 is known by its scan code alone.
using KeyWord = std::uint16_t;

class Backend {
public:
    virtual ~Backend() = default;

    // The program waits for a key: bring the host's view of `screen` up to date, then block
    // until a key arrives. The headless backend ends the program (ProgramEnd, status 3) when
    // its script has run out.
    virtual KeyWord waitKey(const TextScreen& screen) = 0;

    // Whether a key is waiting, without taking it.
    virtual bool keyWaiting() = 0;

    // Whether the key waitKey returned last was pasted: it came inside a bracketed paste of
    // the host terminal. A PC keyboard knows no paste; only the console can answer yes.
    virtual bool keyPasted() const { return false; }

    // Bring the host's view of `screen` up to date without waiting for a key: before the
    // program blocks on something else (a child program), so that what it shows ("Wait") is
    // seen meanwhile.
    virtual void present(const TextScreen& screen) { (void)screen; }

    // Rows top..bottom moved by `count` rows (up when count > 0, down when count < 0); the
    // screen already holds the result. Lets a terminal scroll instead of redrawing the rows.
    virtual void rowsScrolled(const TextScreen& screen, int top, int bottom, int count) {
        (void)screen;
        (void)top;
        (void)bottom;
        (void)count;
    }

    // Around a child program that uses the console: give the host terminal back, then take it
    // again. What the child wrote stays visible until the screen is next shown.
    virtual void releaseConsole(const TextScreen& screen) { (void)screen; }
    virtual void reclaimConsole() {}

    // While a child program runs with the console kept (its output redirected): the handle that
    // becomes readable when keys are typed (-1: keys are not watched), and taking what was typed
    // as type-ahead for the program's next reads. True when a Ctrl-C was among it, which is not
    // kept: it interrupts the child.
    virtual int typeAheadHandle() { return -1; }
    virtual bool takeTypeAhead() { return false; }
    // Whether the console is handed back (between releaseConsole and reclaimConsole).
    virtual bool consoleReleased() const { return false; }
    // After a child program, and when the program is continued while one runs: the host
    // terminal in the mode the program needs again (a child, or the shell while the program was
    // stopped, may have changed it). `continued`: the program was stopped and continued, so the
    // screen is drawn again in full at the next showing.
    virtual void retakeTerminal(bool continued) { (void)continued; }

    // The program ends by itself: leave the host terminal (or the screen file) as the screen is.
    virtual void finish(const TextScreen& screen) { (void)screen; }
};

// The backend the environment runs with: headless when WENKEYS is set, else the console.
// ProgramEnd with status 2 when the WENKEYS file cannot be read, 1 when there is no terminal.
std::unique_ptr<Backend> backendFromEnvironment();

}  // namespace bios
