// The PC character set (code page 437) as Unicode: the glyph each character byte shows on the
// screen, and the way back from a typed Unicode character to its PC code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bios {

// The glyph of a PC character byte. Code 0 shows as a blank; 1 to 31 and 127 are the PC's
// graphic glyphs (smiley, arrows, "⌂"), not control characters.
char32_t pcGlyph(std::uint8_t code);

// The PC code whose glyph is `glyph`, for 32 to 255 (the codes a keyboard can type); none when
// the PC character set lacks it.
std::optional<std::uint8_t> pcCodeFor(char32_t glyph);

// Append `glyph` to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t glyph);

}  // namespace bios
