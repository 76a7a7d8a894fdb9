// The window layout and its update: the frame, the marker and row drawing, recentring, and
// the incremental updateWindow with its scrolls and refresh pass.
#include "screen/window.h"

#include <algorithm>

namespace screen {

using editor::LineRecord;

Window::Window(Terminal& terminal, editor::LineStore& store)
    : terminal_(terminal),
      store_(store),
      topLine_(&store.header),
      lastCurrent_(&store.header),
      separatorLine_(separatorLength, blockCharacters.separator) {}

void Window::drawFrame() {
    terminal_.clearScreen();
    terminal_.setColour(colours().frame);
    for (int row = 0; row < windowRows; ++row) {
        terminal_.moveCursor(row, 0);
        terminal_.writeChar(characters_.border);
    }
    terminal_.moveCursor(separatorRow, 0);
    terminal_.writeString(separatorLine_);
    terminal_.setColour(colours().text);
    frameFresh_ = true;
}

void Window::resetWindow() {
    topLine_ = &store_.header;
    topNumber_ = 0;
    bottomNumber_ = 0;
    savedNext_ = nullptr;
    savedPrev_ = nullptr;
    lastCurrent_ = &store_.header;
    lastCurrentNumber_ = 0;
}

void Window::redrawAll() {
    drawFrame();
    resetWindow();
    updateWindow();
}

void Window::nextColourScheme() {
    colourScheme_ = (colourScheme_ + 1) % static_cast<int>(colourSchemes.size());
    if (colourScheme_ == 0) characters_ = plainCharacters;
    if (colourScheme_ == 1) characters_ = blockCharacters;
    separatorLine_.assign(separatorLength, characters_.separator);
    redrawAll();
}

// The marker tells, in this order: no line, marked, has messages, current, ordinary.
void Window::drawMarker(std::int32_t n, const LineRecord* line) {
    terminal_.moveCursor(rowOf(n), 0);
    terminal_.setColour(colours().frame);
    char marker = characters_.border;
    if (line == nullptr || line == &store_.header) {
        marker = characters_.border;
    } else if (line->marked) {
        marker = characters_.markMarker;
    } else if (line->errors != nullptr) {
        marker = characters_.messageMarker;
    } else if (n == store_.currentNumber) {
        marker = characters_.currentMarker;
    }
    terminal_.writeChar(marker);
    terminal_.setColour(colours().text);
}

void Window::drawLine(std::int32_t n, LineRecord* line) {
    drawMarker(n, line);
    if (line == nullptr || line == &store_.header) {
        terminal_.clearToEndOfLine();
        return;
    }
    terminal_.moveCursor(rowOf(n), textColumn);
    const bool highlight = line->errors != nullptr || line->marked;
    if (highlight) terminal_.highlightOn();
    const std::string_view text = line->text.view();
    for (char ch : text.substr(0, shownText)) terminal_.writeGlyph(ch);
    if (highlight) {
        if (text.empty()) terminal_.writeChar(' ');
        terminal_.highlightOff();
    }
    line->needsRedraw = false;
    terminal_.clearToEndOfLine();
}

// The current line goes to row 9 when there are lines enough above it.
void Window::recentreWindow() {
    if (store_.lineCount == 0) {
        topLine_ = &store_.header;
        topNumber_ = 0;
        savedNext_ = nullptr;
        savedPrev_ = nullptr;
        bottomNumber_ = 0;
        return;
    }
    topLine_ = store_.currentLine;
    topNumber_ = store_.currentNumber;
    for (int steps = 0; steps < windowRows / 2 - 1 && topLine_->prev != &store_.header; ++steps) {
        topLine_ = topLine_->prev;
        --topNumber_;
    }
    savedNext_ = topLine_->next;
    savedPrev_ = topLine_->prev;
    std::int32_t following = 0;
    for (const LineRecord* line = topLine_->next; line != nullptr && following < windowRows - 1;
         line = line->next) {
        ++following;
    }
    bottomNumber_ = topNumber_ + following;
}

// The remembered number of topLine still holds: k - topNumber steps along the chain lead from
// topLine to the current line (or back from it). Lines removed or added above the window
// without touching topLine's neighbour shift the numbers; then the layout is computed anew.
// The caller has made sure that the distance is below three windows.
bool Window::layoutAgrees(std::int32_t k) const {
    const LineRecord* from = k >= topNumber_ ? topLine_ : store_.currentLine;
    const LineRecord* to = k >= topNumber_ ? store_.currentLine : topLine_;
    for (std::int32_t steps = k >= topNumber_ ? k - topNumber_ : topNumber_ - k;
         steps > 0 && from != nullptr; --steps) {
        from = from->next;
    }
    return from == to;
}

// The current line and the lines after it, as many as the window has rows, are all to be
// redrawn: no row below the current line keeps its old picture.
bool Window::rowsMarkedFromCurrent() const {
    const LineRecord* line = store_.currentLine;
    for (int row = 0; row < windowRows && line != nullptr; ++row, line = line->next) {
        if (!line->needsRedraw) return false;
    }
    return true;
}

void Window::placeCursor() { terminal_.moveCursor(rowOf(store_.currentNumber), 0); }

void Window::updateWindow() {
    editor::LineStore& s = store_;
    if (s.lineCount == 0) {
        if (!frameFresh_) {
            drawFrame();
            resetWindow();
        }
        return;
    }
    const std::int32_t k = s.currentNumber;
    // Lines came or went above the window while topLine kept its neighbour (a delete there):
    // the old rows are of no use, but when the current line went above the window and every
    // row from it on is marked, it simply becomes the top line and the refresh draws them all.
    const bool nearby = k >= topNumber_ - (windowRows - 1) &&
                        k <= bottomNumber_ + (windowRows - 1) && topLine_ != &s.header &&
                        topLine_->prev == savedPrev_;
    const bool shifted = nearby && !layoutAgrees(k);
    const bool fullRedraw = !nearby || (shifted && (k >= topNumber_ || !rowsMarkedFromCurrent()));
    if (fullRedraw) {
        redrawWindowRows();
    } else {
        UpdatePass pass;
        // Rows whose lines were deleted at the end of the text.
        if (bottomNumber_ > s.lineCount) {
            pass.blankRows = bottomNumber_ - s.lineCount;
            bottomNumber_ = s.lineCount;
        }
        pass.lastShown = bottomNumber_;
        if (shifted) {
            topLine_ = s.currentLine;
            topNumber_ = k;
        } else {
            if (s.currentLine != lastCurrent_) drawMarker(lastCurrentNumber_, lastCurrent_);
            if (k < topNumber_) {
                scrollDownTo(k, pass);
            } else if (k > bottomNumber_ && k - topNumber_ >= windowRows) {
                scrollUpTo(k, pass);
            }
        }
        // A current line below a window with room for it is drawn by the refresh.
        refreshRows(pass);
        // The new current line's marker, when no row drawn above carried it.
        if (s.currentLine != lastCurrent_ && !pass.currentDrawn) drawMarker(k, s.currentLine);
    }
    placeCursor();
    lastCurrent_ = s.currentLine;
    lastCurrentNumber_ = k;
    frameFresh_ = false;
}

// The current line recentred and every row of the window drawn.
void Window::redrawWindowRows() {
    recentreWindow();
    LineRecord* line = topLine_;
    for (int row = 0; row < windowRows; ++row) {
        if (line == nullptr && frameFresh_) break;
        drawLine(topNumber_ + row, line);
        if (line != nullptr) line = line->next;
    }
}

void Window::drawForUpdate(std::int32_t n, LineRecord* line, UpdatePass& pass) {
    drawLine(n, line);
    if (line == store_.currentLine) pass.currentDrawn = true;
}

// Current line k above the window: scroll down and draw the lines before the old top.
void Window::scrollDownTo(std::int32_t k, UpdatePass& pass) {
    const std::int32_t oldTop = topNumber_;
    terminal_.scrollRegionDown(0, windowRows - 1, oldTop - k);
    LineRecord* line = topLine_->prev;
    topLine_ = store_.currentLine;
    topNumber_ = k;
    for (std::int32_t n = oldTop - 1; n >= k; --n) {
        drawForUpdate(n, line, pass);
        if (line != nullptr) line = line->prev;
    }
}

// Current line k below a window that cannot take it: scroll up so that it lands on the last
// row, and draw the lines that come into view.
void Window::scrollUpTo(std::int32_t k, UpdatePass& pass) {
    const std::int32_t count = k - topNumber_ - (windowRows - 1);
    terminal_.scrollRegionUp(0, windowRows - 1, count);
    for (std::int32_t i = 0; i < count && topLine_->next != nullptr; ++i) {
        topLine_ = topLine_->next;
    }
    topNumber_ += count;
    const std::int32_t first = std::max(bottomNumber_ + 1, topNumber_);
    LineRecord* line = topLine_;
    for (std::int32_t n = topNumber_; n < first && line != nullptr; ++n) line = line->next;
    for (std::int32_t n = first; n <= k; ++n) {
        drawForUpdate(n, line, pass);
        if (line != nullptr) line = line->next;
    }
    bottomNumber_ = k;
    pass.lastShown = k;
}

// Every row from the top: lines marked for redraw and lines with no picture yet (past
// lastShown) are drawn, rows of lines deleted at the end are blanked.
void Window::refreshRows(UpdatePass& pass) {
    savedNext_ = topLine_->next;
    savedPrev_ = topLine_->prev;
    LineRecord* line = topLine_;
    for (int row = 0; row < windowRows; ++row) {
        const std::int32_t n = topNumber_ + row;
        if (line != nullptr) {
            if (line->needsRedraw || n > pass.lastShown) drawForUpdate(n, line, pass);
            bottomNumber_ = n;
            line = line->next;
        } else if (pass.blankRows > 0) {
            drawLine(n, nullptr);
            --pass.blankRows;
        } else {
            break;
        }
    }
}

void Window::showCurrentLine() {
    const std::int32_t k = store_.currentNumber;
    if (k < topNumber_ || k > bottomNumber_) {
        updateWindow();
        return;
    }
    if (store_.currentLine != lastCurrent_) drawMarker(lastCurrentNumber_, lastCurrent_);
    drawLine(k, store_.currentLine);
    placeCursor();
    lastCurrent_ = store_.currentLine;
    lastCurrentNumber_ = k;
}

void Window::moveCurrentMarker() {
    const std::int32_t k = store_.currentNumber;
    if (k < topNumber_ || k > bottomNumber_) {
        updateWindow();
        return;
    }
    if (store_.currentLine == lastCurrent_) return;
    drawMarker(lastCurrentNumber_, lastCurrent_);
    drawMarker(k, store_.currentLine);
    placeCursor();
    lastCurrent_ = store_.currentLine;
    lastCurrentNumber_ = k;
}

}  // namespace screen
