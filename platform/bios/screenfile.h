// The screen file of a headless run (WENSCREEN): 25 lines of exactly 80 characters in UTF-8,
// each cell's character through the PC character set; a line "cursor ROW COL"; then 25 lines
// of 160 lower-case hex digits, the attribute byte of each cell as stored. Lines end in "\n".
#pragma once

#include <string>

#include "platform/bios/textscreen.h"

namespace bios {

std::string formatScreenFile(const TextScreen& screen);

// Write the screen file to the host path `path`; false when it cannot be written.
bool writeScreenFile(const std::string& path, const TextScreen& screen);

}  // namespace bios
