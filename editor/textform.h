// The conversions between file lines and stored lines: tab expansion on reading, indentation
// compression on writing, and the split of a line longer than a stored line can hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

// Tabs advance to the next multiple of 8 with blanks. Nothing is cut: a line that grows past
// what one stored line holds is split by the reader, so no text is lost. `startColumn` is the
// column of the first character, for a line expanded piece by piece.
std::string expandTabs(std::string_view line, std::size_t startColumn = 0);

// Each complete group of 8 leading blanks becomes one tab; the rest is copied unchanged.
std::string compressIndent(std::string_view line);

// Where a text longer than maxLineText is cut: the first piece keeps characters 1..p, where p
// starts at maxLineText and moves left over letters and digits; when it reaches 0 it is
// maxLineText. The character ending the first piece is therefore never a letter or digit
// unless the piece is all letters and digits.
std::size_t splitPosition(std::string_view text);

}  // namespace editor
