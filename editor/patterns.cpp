// Delimited fields, the literal search and the substitution on one line.
#include "editor/patterns.h"

namespace editor {

void takeField(std::string& buffer, std::string& variable, const std::string& defaultText) {
    if (buffer.empty()) {
        // The search command passes its remembered pattern as both arguments, so an empty field
        // leaves that pattern as it was.
        if (&variable != &defaultText) variable = defaultText;
        return;
    }
    const char delimiter = buffer[0];
    buffer.erase(0, 1);
    const std::size_t end = buffer.find(delimiter);
    if (end == std::string::npos) {
        if (buffer.empty()) {
            if (&variable != &defaultText) variable = defaultText;
        } else {
            variable = buffer;
            buffer.clear();
        }
        return;
    }
    // Two delimiters in a row mean an empty field: "//x" is "/x" by now, so the default applies
    // and "/x" stays in the buffer.
    if (end == 0) {
        if (&variable != &defaultText) variable = defaultText;
    } else {
        variable.assign(buffer, 0, end);
    }
    // The closing delimiter is kept because it opens the next field: "/a/b/" yields "a" and leaves
    // "/b/", from which a second call yields "b" and leaves "/".
    buffer.erase(0, end);
}

// Counting from 1 leaves 0 free to mean no match.
std::int32_t findText(std::string_view text, std::string_view pattern) {
    const std::size_t at = text.find(pattern);
    return at == std::string_view::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

LinePattern substitutePattern(std::string_view pattern) {
    LinePattern p;
    if (pattern == "^") {
        p.form = LinePattern::Form::lineStart;
    } else if (pattern == "$") {
        // A pattern of just ".*" leaves the text empty with toEnd set, which matches at position 1
        // and so replaces the whole line.
        p.form = LinePattern::Form::lineEnd;
    } else if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        p.text = pattern.substr(0, pattern.size() - 2);
        p.toEnd = true;
    } else {
        p.text = pattern;
    }
    return p;
}

// `result` is cleared before `text` is read, so neither `text` nor `replacement` may view it.
LineChange substituteLine(std::string_view text, const LinePattern& pattern,
                          std::string_view replacement, bool global, std::size_t limit,
                          std::string& result) {
    LineChange change;
    result.clear();
    std::string_view rest = text;
    if (pattern.form == LinePattern::Form::lineStart) {
        result.append(replacement).append(text);
        rest = {};
        change.changed = true;
    } else if (pattern.form == LinePattern::Form::lineEnd) {
        result.append(text).append(replacement);
        rest = {};
        change.changed = true;
    } else {
        for (;;) {
            const std::int32_t at = findText(rest, pattern.text);
            if (at == 0) break;
            result.append(rest.substr(0, at - 1)).append(replacement);
            // Drops everything up to and including the match: for "b" in "abcab", at is 2, two
            // characters go and "cab" is searched next, so inserted text is never matched again.
            rest.remove_prefix(at - 1 + pattern.text.size());
            change.changed = true;
            if (pattern.toEnd) {
                rest = {};
                break;
            }
            // An empty match would be found again at the same place.
            if (!global || pattern.text.empty() || result.size() > limit) break;
        }
        // Past the limit the remainder would be cut off anyway, so it is not copied.
        if (result.size() <= limit) result.append(rest);
    }
    if (result.size() > limit) {
        result.resize(limit);
        change.truncated = true;
    }
    return change;
}

}  // namespace editor
