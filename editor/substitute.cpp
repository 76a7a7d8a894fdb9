// The substitute command "s": its parsing into the remembered pattern and replacement, and the
// substitution over the lines of the range.
//
//   s d pattern d replacement [ d flags ]   with d one of "/" ";"
//   s [ "g" | "gp" ]                        the remembered pattern and replacement again
//
// Flags beginning with "g" substitute every match of a line, not only the first.
#include <string>

#include "editor/commands.h"
#include "editor/patterns.h"

namespace editor {

void Editor::substitute() {
    commandBuffer.erase(0, 1);
    std::string flags;
    if (!commandBuffer.empty() && (commandBuffer[0] == '/' || commandBuffer[0] == ';')) {
        takeField(commandBuffer, pattern, pattern);
        if (commandBuffer.empty()) {
            refuseCommand("?bad pattern");
            return;
        }
        takeField(commandBuffer, replacement, std::string());
        if (!commandBuffer.empty()) commandBuffer.erase(0, 1);
        flags = commandBuffer;
    } else if (commandBuffer.empty() || commandBuffer == "g" || commandBuffer == "gp") {
        flags = commandBuffer;
    } else {
        refuseCommand("?bad pattern");
        return;
    }
    commandBuffer.clear();  // the flags are taken
    if (pattern.empty()) {
        refuseCommand("?no pattern");
        return;
    }
    const bool global = !flags.empty() && flags[0] == 'g';
    const LinePattern p = substitutePattern(pattern);

    bool found = false;
    store.gotoLine(range.first);
    lastChanged = range.first;
    LineRecord* endLine = store.currentLine;
    LineRecord* line = store.currentLine;
    std::string result;
    for (std::int32_t n = range.first; n <= range.last && line != nullptr; ++n) {
        const LineChange change =
            substituteLine(line->text.view(), p, replacement, global, maxLineText, result);
        if (change.truncated) window.showError("?line too long (truncated)");
        if (change.changed) {
            if (!store.setText(line, result)) {
                window.showError("?out of space");
                break;
            }
            found = true;
            lastChanged = n;
            endLine = line;
            store.releaseErrors(line);
        }
        line->marked = false;
        line->needsRedraw = true;
        line = line->next;
    }
    store.currentLine = endLine;
    store.currentNumber = lastChanged;

    if (!quiet) {
        if (!found) window.showError("?not found");
        if (found || markingMode) {
            if (range.first == range.last)
                window.showCurrentLine();
            else
                window.updateWindow();
        } else {
            // Nothing changed, but the current line may have moved to the range's first line.
            window.moveCurrentMarker();
        }
    }
    store.textModified = true;
    store.programCurrent = false;
    markingMode = false;
}

}  // namespace editor
