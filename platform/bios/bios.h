// The BIOS video and keyboard services of the IBM PC (interrupts 10h and 16h) and of the TI
// Professional (49h and 4Ah), acting on one emulated TextScreen and reading keys from a Backend.
// Only the functions the terminal layers use are served; any other function is ignored.
//
//   10h: 00h set mode, 02h set cursor, 05h select page, 06h/07h scroll up/down, 09h write
//   16h: 00h wait for key, 01h key waiting (zero flag set when none)
//   49h: 01h cursor shape, 02h set cursor, 06h move rows, 0Ah write, 13h clear, 16h attribute
//   4Ah: 00h wait for key, 01h key waiting
//
// Writes start at the cursor, run on into the next rows, stop at the end of the screen and leave
// the cursor where it is; a cursor off the screen writes nothing. Scrolls and moves are clipped
// to the screen. TI 06h moves rows like memmove (either direction, overlapping or not) and
// blanks the source rows the move leaves behind; those blanks and the ones of 13h (which also
// homes the cursor) carry the attribute of the last 16h call. TI attribute bytes are stored as
// given; platform/bios/attributes.h says how they are shown. Keys are PC (character, scan)
// pairs for both machines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios/backend.h"
#include "platform/bios/registers.h"
#include "platform/bios/textscreen.h"

namespace bios {

// One service call as it was issued: the interrupt number and the registers on entry.
struct TraceEntry {
    std::uint8_t interrupt;
    Registers in;
};

// "10h AH=09 AL=41 BX=0007 CX=0001 DX=0000" — one line per call, for tests and debugging.
std::string formatTraceEntry(const TraceEntry& entry);

class Bios {
public:
    explicit Bios(Backend& backend);

    void pcVideo(Registers& regs);     // interrupt 10h
    void pcKeyboard(Registers& regs);  // interrupt 16h
    void tiVideo(Registers& regs);     // interrupt 49h
    void tiKeyboard(Registers& regs);  // interrupt 4Ah

    TextScreen& screen() { return screen_; }
    const TextScreen& screen() const { return screen_; }
    Backend& backend() { return backend_; }
    // The TI cursor shape of the last 49h function 01h call (kept, not shown).
    std::uint16_t tiCursorShape() const { return tiCursorShape_; }
    std::uint8_t tiAttribute() const { return tiAttribute_; }

    // Record every call into `trace` (nullptr switches recording off).
    void traceTo(std::vector<TraceEntry>* trace) { trace_ = trace; }
    // Record a call served elsewhere (the DOS break-checking call) into the same trace.
    void record(std::uint8_t interrupt, const Registers& regs);

private:
    void writeCells(std::uint8_t ch, std::uint8_t attr, int count);
    void scrollWindow(const Registers& regs, bool up);
    void moveRows(int from, int to, int count, int columns);
    void keyboard(Registers& regs);
    void fillRows(int first, int last, int left, int right, std::uint8_t attr);

    Backend& backend_;
    TextScreen screen_;
    std::uint8_t tiAttribute_ = 0x0F;  // attribute of the last TI set-attribute call
    std::uint16_t tiCursorShape_ = 0;
    // A key that function 01h had to take from the backend to report it; function 00h hands
    // it out first.
    std::optional<KeyWord> pendingKey_;
    std::vector<TraceEntry>* trace_ = nullptr;
};

}  // namespace bios
