// Writer of the screen file.
#include "platform/bios/screenfile.h"

#include <fstream>

#include "platform/bios/pcglyphs.h"

namespace bios {

// Lays a text screen out as one string in memory, glyph rows first, then the cursor line, then
// attribute rows, so that the file writer needs only a single binary write.
std::string formatScreenFile(const TextScreen& screen) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // Allows three UTF-8 bytes per glyph: 25 * (240 + 1 + 160 + 1) + 16 = 10066 bytes, the 16
    // covering a line such as "cursor 24 79".
    out.reserve(TextScreen::rows * (TextScreen::columns * 3 + 1 + TextScreen::columns * 2 + 1) +
                16);
    for (int row = 0; row < TextScreen::rows; ++row) {
        for (int column = 0; column < TextScreen::columns; ++column) {
            appendUtf8(out, pcGlyph(screen.charAt(row, column)));
        }
        out += '\n';
    }
    out += "cursor " + std::to_string(screen.cursorRow) + " " +
           std::to_string(screen.cursorColumn) + "\n";
    for (int row = 0; row < TextScreen::rows; ++row) {
        for (int column = 0; column < TextScreen::columns; ++column) {
            std::uint8_t attr = screen.attrAt(row, column);
            out += hex[attr >> 4];
            out += hex[attr & 0x0F];
        }
        out += '\n';
    }
    return out;
}

bool writeScreenFile(const std::string& path, const TextScreen& screen) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    std::string text = formatScreenFile(screen);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffered bytes, so a late write error still shows in the state returned
    // next.
    file.close();
    return static_cast<bool>(file);
}

}  // namespace bios
