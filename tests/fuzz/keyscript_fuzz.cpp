// Fuzz target: the headless key-script parser and the screen-file writer.
// The input is parsed as a key script, and also used as the bytes of a text screen (characters,
// attributes, cursor) that is formatted as a screen file, whose shape is then checked.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/bios/keyscript.h"
#include "platform/bios/screenfile.h"
#include "platform/bios/textscreen.h"

namespace {

// The number of code points of UTF-8 text (lead bytes only).
std::size_t codePoints(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

void checkScreenFile(const std::string& out) {
    std::size_t start = 0;
    int line = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) std::abort();  // every line ends in a line feed
        std::string_view text(out.data() + start, end - start);
        if (line < 25 && codePoints(text) != 80) std::abort();
        if (line == 25 && !text.starts_with("cursor ")) std::abort();
        if (line > 25 && text.size() != 160) std::abort();
        start = end + 1;
        ++line;
    }
    if (line != 51) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    const auto keys = bios::parseKeyScript(script);
    // Every key comes from at least one character of the script, line ends aside.
    if (keys.size() > size) std::abort();

    bios::TextScreen screen;
    const std::size_t cells = screen.chars.size();
    std::memcpy(screen.chars.data(), data, std::min(size, cells));
    if (size > cells) std::memcpy(screen.attrs.data(), data + cells, std::min(size - cells, cells));
    if (size >= 2) {
        screen.cursorRow = data[size - 2] % bios::TextScreen::rows;
        screen.cursorColumn = data[size - 1] % bios::TextScreen::columns;
    }
    checkScreenFile(bios::formatScreenFile(screen));
    return 0;
}
