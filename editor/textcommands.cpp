// The commands that change the text line by line: append "a", insert "i", the change loop
// ("c", the blank and right arrow) around the window line editor, copy "t", put back "u" and
// join "j". Copy and join also act on the marked stretch while marking.
//
// Change, append, insert, join and put back set textModified and clear programCurrent (a put
// back adds lines: quitting must not lose them unasked); copy leaves both alone. The saved lines
// hold the lines of the last copy or join (or delete) until the next one replaces them or a put
// back takes them.
#include <string>
#include <string_view>

#include "editor/commands.h"

namespace editor {

namespace {

std::string_view withoutLeadingBlanks(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// A new empty line after `where`, made current as line `number`; null when no room is left.
LineRecord* openLine(LineStore& store, LineRecord* where, std::int32_t number) {
    LineRecord* line = store.newLine();
    if (line == nullptr) return nullptr;
    line->needsRedraw = false;
    store.insertAfter(where, line);
    store.currentLine = line;
    store.currentNumber = number;
    return line;
}

}  // namespace

void Editor::appendCommand() {
    store.gotoLine(range.first);
    if (openLine(store, store.currentLine, store.currentNumber + 1) == nullptr) {
        window.showError("?out of space");
        return;
    }
    store.markWindowForRedraw();
    window.updateWindow();
    range.first = store.currentNumber;
    changeLoop();
}

void Editor::insertCommand() {
    if (range.first > 0) --range.first;
    appendCommand();
}

void Editor::changeCommand() {
    if (store.lineCount == 0) {
        appendCommand();
        return;
    }
    changeLoop();
}

// Up and down arrows move to the neighbouring line and keep the column; Enter, down arrow on
// the last line and up arrow on line 1 open a new line (before line 1 for the up arrow);
// Esc and a move left out of column 1 end the loop.
void Editor::changeLoop() {
    store.gotoLine(range.first);
    bool keepColumn = false;
    for (;;) {
        LineRecord* line = store.currentLine;
        if (line->errors != nullptr) {
            store.releaseErrors(line);
            line->needsRedraw = true;
            window.showCurrentLine();
        } else {
            window.moveCurrentMarker();
        }
        const unsigned char key = lineEditor.editLine(keepColumn);
        if (key == keys::escape || key == keys::leftArrow) break;
        if (key == keys::upArrow && line->prev != &store.header) {
            store.gotoLine(store.currentNumber - 1);
            keepColumn = true;
            continue;
        }
        if (key == keys::downArrow && line->next != nullptr) {
            store.gotoLine(store.currentNumber + 1);
            keepColumn = true;
            continue;
        }
        const bool beforeFirst = key == keys::upArrow;
        LineRecord* opened = beforeFirst ? openLine(store, &store.header, 1)
                                         : openLine(store, line, store.currentNumber + 1);
        if (opened == nullptr) {
            window.showError("?out of space");
            break;
        }
        store.markWindowForRedraw();
        window.updateWindow();
        keepColumn = beforeFirst;
    }
    store.textModified = true;
    store.programCurrent = false;
    markingMode = false;
}

// The old saved lines go first, so that their room serves the copies. Should room run out,
// the copies made so far stay saved and the command still ends as usual (marks cleared,
// marking over), so that the marked lines and the marking state never disagree.
void Editor::copyCommand() {
    store.replaceSavedLines(nullptr);
    LineRecord* first = nullptr;
    LineRecord* last = nullptr;
    bool room = true;
    store.gotoLine(range.first);
    LineRecord* line = store.currentLine;
    for (std::int32_t n = range.first; n <= range.last && line != nullptr; ++n, line = line->next) {
        if (line->marked) {
            line->marked = false;
            line->needsRedraw = true;
        }
        if (!room) continue;
        LineRecord* copy = store.newLine();
        if (copy != nullptr && !store.setText(copy, line->text.view())) {
            store.freeLine(copy);
            copy = nullptr;
        }
        if (copy == nullptr) {
            window.showError("?out of space");
            room = false;
            continue;
        }
        copy->needsRedraw = false;
        if (last == nullptr)
            first = copy;
        else
            last->next = copy;
        last = copy;
    }
    store.replaceSavedLines(first);

    store.gotoLine(range.first);
    if (markingMode) {
        store.markWindowForRedraw();
        window.updateWindow();
        markingMode = false;
    } else {
        window.moveCurrentMarker();
    }
    window.showLineMessages();
}

void Editor::putBackCommand() {
    if (store.savedLines == nullptr) {
        window.showError("?no saved lines");
        return;
    }
    store.putSavedLines(range.first);
    store.textModified = true;
    store.programCurrent = false;
    window.updateWindow();
}

// The first line's text as it is; each further line's text without its leading blanks, after
// one blank, as long as the joined text has at most 100 characters; the rest is dropped and
// the result cut to 100. The joined lines become the saved lines.
void Editor::joinCommand() {
    const std::int32_t first = range.first;
    std::int32_t last = range.last;
    if (first >= store.lineCount) {
        window.showError("?no lines to join");
        return;
    }
    if (first == last) ++last;

    std::string joined;
    store.gotoLine(first);
    const LineRecord* line = store.currentLine;
    for (std::int32_t n = first; n <= last && line != nullptr; ++n, line = line->next) {
        if (joined.empty()) {
            joined = line->text.view();
        } else if (joined.size() <= maxLineText) {
            joined += ' ';
            joined += withoutLeadingBlanks(line->text.view());
        }
    }

    // The lines go to the saved lines through a quiet delete: no window update yet.
    range.first = first;
    range.last = last;
    quiet = true;
    deleteLines();
    quiet = false;

    if (joined.size() > maxLineText) {
        window.showError("?line too long (truncated)");
        joined.resize(maxLineText);
    }
    LineRecord* result = store.newLine();
    if (result != nullptr && !store.setText(result, joined)) {
        store.freeLine(result);
        result = nullptr;
    }
    if (result == nullptr) {
        // The joined lines stay saved; the window still has to lose them.
        window.showError("?out of space");
        window.updateWindow();
        return;
    }
    result->needsRedraw = false;
    store.gotoLine(first - 1);
    store.insertAfter(store.currentLine, result);
    store.currentLine = result;
    store.currentNumber = first;
    store.markWindowForRedraw();
    window.updateWindow();
}

}  // namespace editor
