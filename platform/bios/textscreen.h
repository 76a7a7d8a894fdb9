// The emulated 80x25 text screen: one character byte and one attribute byte per cell, and the
// hardware cursor. Cells are addressed (row, column) from (0, 0) at the top left.
#pragma once

#include <array>
#include <cstdint>

namespace bios {

struct TextScreen {
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    std::array<std::uint8_t, rows * columns> chars{};
    std::array<std::uint8_t, rows * columns> attrs{};
    int cursorRow = 0;
    int cursorColumn = 0;
    // The attribute bytes are TI Professional ones (set by the first TI video call); a display
    // interprets them through tiToPcAttribute (platform/bios/attributes.h).
    bool tiAttributes = false;

    std::uint8_t& charAt(int row, int column) { return chars[row * columns + column]; }
    std::uint8_t& attrAt(int row, int column) { return attrs[row * columns + column]; }
    std::uint8_t charAt(int row, int column) const { return chars[row * columns + column]; }
    std::uint8_t attrAt(int row, int column) const { return attrs[row * columns + column]; }
};

}  // namespace bios
