// File-name arguments and the program file kept beside a source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

constexpr std::size_t maxFileName = 50;

// Takes a file name from the front of `buffer` (already stripped of the command letter):
// leading blanks are skipped, then characters are taken up to the first one below the blank or
// above 127, or until the name has maxFileName characters. Blanks after the first non-blank
// belong to the name. What stops the name stays in `buffer`.
std::string takeFileName(std::string& buffer);

// The executable kept next to a source: the base name up to its first "." (or the first 46
// characters and a "."), without drive and directories, followed by "exe". prog.hv: prog.exe.
std::string programFileName(std::string_view fileName);

}  // namespace editor
