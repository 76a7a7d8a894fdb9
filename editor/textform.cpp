// Tab expansion, indentation compression and the long-line split rule.
#include "editor/textform.h"

#include <algorithm>

#include "editor/linestore.h"

namespace editor {

namespace {

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string expandTabs(std::string_view line, std::size_t startColumn) {
    std::string out;
    out.reserve(line.size() + 16);
    for (char c : line) {
        // The column counts from startColumn: 6 plus 3 characters already out is column 9, so 7
        // blanks follow; at a multiple of 8 a tab gives 8.
        if (c == '\t')
            out.append(8 - (startColumn + out.size()) % 8, ' ');
        else
            out.push_back(c);
    }
    return out;
}

std::string compressIndent(std::string_view line) {
    // On an all-blank or empty line the search returns npos; the minimum keeps substr below in
    // range.
    const std::size_t blanks = std::min(line.find_first_not_of(' '), line.size());
    std::string out(blanks / 8, '\t');
    out.append(blanks % 8, ' ');
    out.append(line.substr(blanks));
    return out;
}

std::size_t splitPosition(std::string_view text) {
    // The text must hold at least maxLineText characters, since its length is not checked here.
    std::size_t p = maxLineText;
    while (p > 0 && isLetterOrDigit(text[p - 1])) --p;
    // Returning 0 would keep readFile's split loop from advancing.
    return p == 0 ? maxLineText : p;
}

}  // namespace editor
