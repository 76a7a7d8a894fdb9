// The commands that move the current line and show things: ";", the up and down arrows, the
// half-page moves "<" and ">", the window placements "[" and "]", "=", "X", "V", Ctrl-R,
// Alt-C, the no-operation keys and the answer to an unknown command character.
#include <string>

#include "editor/commands.h"

namespace editor {

void Editor::gotoCommand() {
    store.gotoLine(range.last);
    window.moveCurrentMarker();
    window.showLineMessages();
}

void Editor::lineUpDown() {
    const bool up = static_cast<unsigned char>(commandBuffer[0]) == keys::upArrow;
    std::int32_t target = up ? range.first - 1 : range.first + 1;
    if (up && target < 1) target = 1;
    if (!up && target > store.lineCount) target = store.lineCount;
    store.gotoLine(target);
    window.moveCurrentMarker();
    window.showLineMessages();
}

void Editor::halfPage() {
    const std::int32_t n = windowHeight / 2 + 1;
    std::int32_t& first = range.first;
    if (commandBuffer[0] == '<') {
        first = std::max(first - n, 1);
        store.gotoLine(first > 2 ? first - 2 : 1);
    } else {
        first = std::min(first + n, store.lineCount);
        store.gotoLine(first + 2 <= store.lineCount ? first + 2 : store.lineCount);
    }
    window.moveCurrentMarker();
    store.gotoLine(first);
    window.moveCurrentMarker();
    window.showLineMessages();
}

void Editor::placeWindow() {
    const std::int32_t h = windowHeight;
    const std::int32_t first = range.first;
    const std::int32_t top = commandBuffer[0] == '[' ? first : std::max(first + 1 - h, 1);
    store.gotoLine(top);
    window.moveCurrentMarker();
    store.gotoLine(top + h - 1);
    window.moveCurrentMarker();
    store.gotoLine(first);
    window.moveCurrentMarker();
    window.showLineMessages();
}

void Editor::showNumber() { window.showMessage(std::to_string(range.first)); }

void Editor::discardMessages() {
    store.releaseErrors(store.currentLine);
    window.showCurrentLine();
}

void Editor::showVersion() { window.showMessage(settings.versionText); }

void Editor::redrawCommand() { window.redrawAll(); }

void Editor::colourCommand() { window.nextColourScheme(); }

void Editor::noOperation() {}

void Editor::badCommand() { window.showError("?bad command"); }

}  // namespace editor
