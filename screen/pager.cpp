// The full-screen pager of the help command: a text file shown 24 rows to a page, at most 1000
// rows, then the hit-return prompt and a full redraw. A row shows at most 79 characters; the
// rest of a longer line goes on in the next rows, so a file that never ends a line (a device,
// or text without line feeds) still fills pages and the page prompt still reads its key.
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/textlines.h"
#include "screen/window.h"

namespace screen {

namespace {

constexpr int pageLines = 24;
constexpr int maxPagedLines = 1000;

}  // namespace

void Window::showFilePaged(std::string_view fileName) {
    const int handle = dos::openWithoutWaiting(fileName, dos::Access::read);
    if (handle < 0) {
        showError("?can't open " + std::string(fileName));
        return;
    }
    // The file ends at a Ctrl-Z; a row is one piece of a line.
    dos::TextLineReader lines(handle, true, messageWidth);
    std::string_view piece;
    bool lineEnds = false;
    bool lineGoesOn = false;  // the last row shown was a full row and its line did not end
    terminal_.clearScreen();
    int n = 0;
    while (n < maxPagedLines && lines.nextPiece(piece, lineEnds)) {
        // A line exactly a row wide ends with an empty piece, which is no row of its own.
        const bool nothingMore = lineGoesOn && lineEnds && piece.empty();
        lineGoesOn = !lineEnds;
        if (nothingMore) continue;
        ++n;
        if (n > 1 && (n - 1) % pageLines == 0) {
            terminal_.moveCursor(lastRow, 0);
            writeHighlighted(morePromptText);
            if (endsPaging(terminal_.getKey())) break;
            terminal_.clearScreen();
        }
        terminal_.moveCursor((n - 1) % pageLines, 0);
        terminal_.writeString(piece);
    }
    dos::closeFile(handle);
    terminal_.moveCursor(lastRow, 0);
    writeHighlighted(hitReturnText);
    terminal_.getKey();
    redrawAll();
}

}  // namespace screen
