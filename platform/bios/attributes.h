// How attribute bytes are shown. The screen keeps each cell's attribute byte as the BIOS was
// given it; a display turns it into a PC colour attribute first:
//   PC: bits 0-2 foreground (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
//       7 light grey), bit 3 intensity, bits 4-6 background, bit 7 blink.
//   TI Professional: bits 0-2 the same colour numbers (the layers above use one set of colour
//       numbers for both machines), bit 3 set in every visible attribute (normal is 0Fh) and
//       otherwise not shown, bit 4 the highlight, shown as PC intensity; background is always
//       black. Bits 5-7 are not shown.
#pragma once

#include <cstdint>

#include "platform/bios/textscreen.h"

namespace bios {

constexpr std::uint8_t tiToPcAttribute(std::uint8_t ti) {
    return static_cast<std::uint8_t>((ti & 0x07) | ((ti & 0x10) ? 0x08 : 0x00));
}

// The PC colour attribute to show for cell `index` (row * 80 + column) of `screen`.
inline std::uint8_t displayAttribute(const TextScreen& screen, int index) {
    std::uint8_t stored = screen.attrs[index];
    return screen.tiAttributes ? tiToPcAttribute(stored) : stored;
}

}  // namespace bios
