// Marking mode: "m" marks the current line, the movement keys extend or shrink the marked
// stretch (always the lines between markStart and the current line), and a command that acts
// on a range then takes the stretch; a second "m" ends marking.
#include "editor/commands.h"

namespace editor {

void Editor::markCommand() {
    store.gotoLine(range.first);
    markingMode = true;
    markStart = store.currentNumber;
    store.currentLine->marked = true;
    store.currentLine->needsRedraw = true;
    window.showCurrentLine();
}

void Editor::markMove() {
    const unsigned char c = static_cast<unsigned char>(commandBuffer[0]);
    const bool down = c == '+' || c == keys::downArrow || c == '>';
    const std::int32_t n = (c == '<' || c == '>') ? windowHeight / 2 + 1 : 1;
    for (std::int32_t i = 0; i < n; ++i) {
        LineRecord* line = store.currentLine;
        if (down) {
            if (store.currentNumber < markStart) {
                line->marked = false;
                line->needsRedraw = true;
            }
            if (store.currentNumber >= store.lineCount) break;
            store.gotoLine(store.currentNumber + 1);
        } else {
            if (store.currentNumber > markStart) {
                line->marked = false;
                line->needsRedraw = true;
            }
            if (store.currentNumber <= 1) break;
            store.gotoLine(store.currentNumber - 1);
        }
        store.currentLine->marked = true;
        store.currentLine->needsRedraw = true;
    }
    window.updateWindow();
}

void Editor::endMarking() {
    markingMode = false;
    store.gotoLine(range.first);
    LineRecord* line = store.currentLine;
    for (std::int32_t n = range.first; n <= range.last && line != nullptr; ++n) {
        line->marked = false;
        line->needsRedraw = true;
        line = line->next;
    }
    window.updateWindow();
}

void Editor::writeMarked() {
    writeCommand();
    endMarking();
}

}  // namespace editor
