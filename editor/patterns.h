// Patterns: the delimited fields of a command, the literal search in a line, the pattern forms
// and the substitution on one line. A pattern is text looked for literally, with three forms
// decided on the whole pattern text:
//   "^"            alone: the start of every line
//   "$"            alone: the end of every line
//   text ".*"      (substitute only, two or more characters) text, and from there to the end
//   anything else  the exact characters, case-sensitive; the first occurrence is the match
// No other character is special, in a pattern or in a replacement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace editor {

// Takes one delimited field from the front of `buffer`, which begins with the delimiter d:
// d is removed; the field runs up to the next d, which stays at the front of `buffer`, or to
// the end of `buffer`, which is emptied. An empty field gives `defaultText`. (`variable` and
// `defaultText` may be the same string.)
void takeField(std::string& buffer, std::string& variable, const std::string& defaultText);

// The position (from 1) of the first occurrence of `pattern` in `text`, or 0. An empty pattern
// is found at position 1, also in an empty text.
std::int32_t findText(std::string_view text, std::string_view pattern);

// A pattern as the substitute command reads it.
struct LinePattern {
    enum class Form { lineStart, lineEnd, text };
    Form form = Form::text;
    std::string_view text;  // the characters looked for (without a trailing ".*")
    bool toEnd = false;     // the match runs on to the end of the line
};

// `pattern` must outlive the result, which views it.
LinePattern substitutePattern(std::string_view pattern);

// The result of substituting in one line.
struct LineChange {
    bool changed = false;    // the pattern matched (always for "^" and "$")
    bool truncated = false;  // the result was longer than the line limit and has been cut
};

// Substitutes `replacement` for the match of `pattern` in `text` (every match when `global`),
// leaving the new text, at most `limit` characters, in `result`. Matching goes on after the
// inserted text, and stops once the result has passed the limit.
LineChange substituteLine(std::string_view text, const LinePattern& pattern,
                          std::string_view replacement, bool global, std::size_t limit,
                          std::string& result);

}  // namespace editor
