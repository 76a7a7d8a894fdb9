// The search commands: "/" and "n" forward, "?" and "p" backward, for the remembered pattern
// (a delimited field replaces it), from the line after or before the range's first line and
// never past either end of the text; and "{", "}", which search and then place the found line
// at the top or the bottom of the window.
//
//   / [ pattern [ "/" ] ]     ? [ pattern [ "?" ] ]     n     p
//   { [ pattern [ "/" ] ]     } [ pattern [ "?" ] ]
#include "editor/commands.h"
#include "editor/patterns.h"

namespace editor {

void Editor::search() {
    const char c = commandBuffer[0];
    bool forward = c == 'n';
    if (c != 'n' && c != 'p') {
        takeField(commandBuffer, pattern, pattern);
        forward = c == '/';
    }
    if (pattern.empty()) {
        window.showError("?no pattern");
        return;
    }
    store.gotoLine(range.first);
    // "^" and "$" are on every line: the first line of the range is the find.
    if (pattern != "^" && pattern != "$") {
        LineRecord* line = store.currentLine;
        std::int32_t n = store.currentNumber;
        for (;;) {
            if (forward) {
                if (line->next == nullptr) break;
                line = line->next;
                ++n;
            } else {
                if (n <= 1) break;
                line = line->prev;
                --n;
            }
            if (findText(line->text.view(), pattern) != 0) break;
        }
        if (findText(line->text.view(), pattern) != 0) {
            store.currentLine = line;
            store.currentNumber = n;
        } else {
            window.showError("?not found");
        }
    }
    if (!quiet) {
        window.moveCurrentMarker();
        window.showLineMessages();
    }
}

void Editor::windowSearch() {
    const bool top = commandBuffer[0] == '{';
    commandBuffer[0] = top ? '/' : '?';
    quiet = true;
    search();
    quiet = false;
    range.first = range.last = store.currentNumber;
    commandBuffer = top ? "[" : "]";
    placeWindow();
}

}  // namespace editor
