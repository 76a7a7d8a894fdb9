// The global command "g": a substitute or a delete on every line of the range (by default the
// whole text) that contains the pattern; "^" and "$" take every line.
//
//   g [ d pattern [ d ] ] ( "s" ... | "d" ... )     with any delimiter d
//
// The line command is parsed again for each line it runs on, so the remembered pattern and
// replacement end up as the line command's own.
#include <string>

#include "editor/commands.h"
#include "editor/patterns.h"

namespace editor {

void Editor::global() {
    commandBuffer.erase(0, 1);
    if (!range.given) {
        range.first = 1;
        range.last = store.lineCount;
    }
    if (!commandBuffer.empty()) takeField(commandBuffer, pattern, pattern);
    if (pattern.empty()) {
        refuseCommand("?no pattern");
        return;
    }
    if (!commandBuffer.empty()) commandBuffer.erase(0, 1);
    if (commandBuffer.empty() || (commandBuffer[0] != 's' && commandBuffer[0] != 'd')) {
        refuseCommand("?global substitute/delete only");
        return;
    }
    const std::string globalPattern = pattern;
    const std::string lineCommand = commandBuffer;
    const bool deleting = lineCommand[0] == 'd';
    const bool everyLine = globalPattern == "^" || globalPattern == "$";
    std::int32_t end = range.last;
    auto matches = [&](const LineRecord* line) {
        return findText(line->text.view(), globalPattern) != 0;
    };

    store.gotoLine(range.first);
    lastChanged = range.first;
    for (;;) {
        if (!everyLine) {
            while (!matches(store.currentLine) && store.currentNumber != end &&
                   store.currentLine->next != nullptr) {
                store.currentLine = store.currentLine->next;
                ++store.currentNumber;
            }
            if (!matches(store.currentLine)) break;
        }
        const std::int32_t n = store.currentNumber;
        const bool atEnd = n == end || store.currentLine->next == nullptr;
        lastChanged = n;
        commandBuffer = lineCommand;
        range.first = range.last = n;
        if (deleting) {
            quiet = true;
            deleteLines();
            quiet = false;
            if (atEnd) break;
            --end;  // the next line now has the deleted line's number
        } else {
            quiet = true;
            substitute();
            quiet = false;
            if (atEnd) break;
            store.currentLine = store.currentLine->next;
            ++store.currentNumber;
        }
    }
    commandBuffer.clear();
    store.gotoLine(lastChanged);
    if (deleting) window.resetWindow();
    window.updateWindow();
}

}  // namespace editor
