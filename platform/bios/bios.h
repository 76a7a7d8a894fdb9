// The BIOS video and keyboard services of the IBM PC (interrupts 10h and 16h) and of the TI
// Professional (49h and 4Ah), acting on one emulated TextScreen and reading keys from a Backend.
// Only the functions the terminal layers use are served; any other function is ignored.
//
//   10h: 00h set mode, 02h set cursor, 05h select page, 06h/07h scroll up/down, 09h write
//   16h: 00h wait for key, 01h key waiting (zero flag set when none)
//   49h: 01h cursor shape, 02h set cursor, 06h move rows, 0Ah write, 13h clear, 16h attribute
//   4Ah: 00h wait for key, 01h key waiting
#pragma once

#include <cstdint>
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

    void pcVideo(Registers& regs);      // interrupt 10h
    void pcKeyboard(Registers& regs);   // interrupt 16h
    void tiVideo(Registers& regs);      // interrupt 49h
    void tiKeyboard(Registers& regs);   // interrupt 4Ah

    TextScreen& screen() { return screen_; }
    const TextScreen& screen() const { return screen_; }
    Backend& backend() { return backend_; }

    // Record every call into `trace` (nullptr switches recording off).
    void traceTo(std::vector<TraceEntry>* trace) { trace_ = trace; }
    // Record a call served elsewhere (the DOS break-checking call) into the same trace.
    void record(std::uint8_t interrupt, const Registers& regs);

private:
    Backend& backend_;
    TextScreen screen_;
    std::uint8_t tiAttribute_ = 0x0F;  // attribute of the last TI set-attribute call
    std::vector<TraceEntry>* trace_ = nullptr;
};

}  // namespace bios
