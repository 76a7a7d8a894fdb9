// The full-screen pager of the help command: a text file shown 24 lines to a page, each line
// cut to 79 characters, at most 1000 lines, then the hit-return prompt and a full redraw.
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/textlines.h"
#include "screen/window.h"

namespace screen {

namespace {

constexpr int pageLines = 24;
constexpr int maxPagedLines = 1000;
constexpr std::size_t maxReadLine = 255;

}  // namespace

void Window::showFilePaged(std::string_view fileName) {
    const int handle = dos::openWithoutWaiting(fileName, dos::Access::read);
    if (handle < 0) {
        showError("?can't open " + std::string(fileName));
        return;
    }
    // The file ends at a Ctrl-Z; a line keeps its first 255 characters.
    dos::TextLineReader lines(handle, true);
    std::string line;
    terminal_.clearScreen();
    for (int n = 1; n <= maxPagedLines && lines.nextLine(line, maxReadLine); ++n) {
        if (n > 1 && (n - 1) % pageLines == 0) {
            terminal_.moveCursor(lastRow, 0);
            writeHighlighted(morePromptText);
            if (endsPaging(terminal_.getKey())) break;
            terminal_.clearScreen();
        }
        terminal_.moveCursor((n - 1) % pageLines, 0);
        terminal_.writeString(std::string_view(line).substr(0, messageWidth));
    }
    dos::closeFile(handle);
    terminal_.moveCursor(lastRow, 0);
    writeHighlighted(hitReturnText);
    terminal_.getKey();
    redrawAll();
}

}  // namespace screen
