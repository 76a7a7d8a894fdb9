// The delete command "d": the lines of the range become the saved lines, which a put-back can
// restore; the line after them becomes current. Join and the global command delete quietly
// (`quiet`) and bring the window up to date once themselves; the line's messages are shown
// either way.
#include "editor/commands.h"

namespace editor {

void Editor::deleteLines() {
    store.cutLines(range.first, range.last);
    store.markWindowForRedraw();
    if (!quiet) window.updateWindow();
    window.showLineMessages();
    store.textModified = true;
    store.programCurrent = false;
    markingMode = false;
}

}  // namespace editor
