// The window line editor: the key loop over a private edit buffer, the movements, Del and the
// insert and overwrite forms of entering a character, and the rewriting of the edited row.
//
// The buffer always holds the cursor's column: before a key is handled it is padded with
// blanks up to editColumn. Its length never exceeds maxLineText: only insert mode makes it
// longer than the text it came from, and that is refused (or paid for with a leading blank) at
// maxLineText characters; padding reaches column 77 at most.
#include "screen/lineedit.h"

#include <algorithm>
#include <cassert>

namespace screen {

namespace {

constexpr std::int32_t tabWidth = 4;  // tab stops are columns 1, 5, 9, ...

bool endsEditing(unsigned char key) {
    return key == keys::enter || key == keys::escape || key == keys::upArrow ||
           key == keys::downArrow;
}

}  // namespace

LineEditor::LineEditor(Window& window)
    : window_(window), terminal_(window.terminal()), store_(window.store()) {}

int LineEditor::row() const { return window_.rowOf(store_.currentNumber); }

void LineEditor::placeCursor() {
    terminal_.moveCursor(row(), static_cast<int>(editColumn_) + textColumn - 1);
}

// One more than the leading blanks of the nearest non-empty line above (line 1 when every
// line above is empty), within the columns the cursor can reach.
std::int32_t LineEditor::autoIndentColumn() const {
    const editor::LineRecord* line = store_.currentLine->prev;
    while (line->text.empty() && line->prev != &store_.header) line = line->prev;
    const std::string_view text = line->text.view();
    const std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
    return std::min(static_cast<std::int32_t>(blanks) + 1, lastEditColumn);
}

unsigned char LineEditor::editLine(bool keepColumn) {
    editor::LineRecord* line = store_.currentLine;
    assert(line != &store_.header);
    if (line == &store_.header) return keys::escape;

    ending_ = 0;
    insertMode_ = false;
    insertedCount_ = 0;
    // The indentation is for keys typed: pasted text brings its own blanks, so a line whose
    // first key is pasted starts in column 1 after all.
    bool indented = false;
    if (!keepColumn) {
        editColumn_ = 1;
        indented = line->text.empty() && store_.currentNumber != 1;
        if (indented) editColumn_ = autoIndentColumn();
    }
    editColumn_ = std::clamp<std::int32_t>(editColumn_, 1, lastEditColumn);
    buffer_ = line->text.str();
    placeCursor();

    for (;;) {
        unsigned char key = terminal_.getKey();
        if (indented && terminal_.keyPasted()) editColumn_ = 1;
        indented = false;
        if (key == keys::ctrlC) key = keys::escape;
        if (endsEditing(key)) {
            ending_ = key;
            break;
        }
        if (buffer_.size() < static_cast<std::size_t>(editColumn_))
            buffer_.resize(editColumn_, ' ');
        if (handleKey(key)) break;
        placeCursor();
    }

    const std::size_t end = buffer_.find_last_not_of(' ');
    buffer_.resize(end == std::string::npos ? 0 : end + 1);
    assert(buffer_.size() <= editor::maxLineText);
    if (buffer_.size() > editor::maxLineText) buffer_.resize(editor::maxLineText);
    if (buffer_ != line->text.view() && !store_.setText(line, buffer_)) {
        // The text stays as it was; so must its row.
        window_.showError("?out of space");
        window_.drawLine(store_.currentNumber, line);
    }
    return ending_;
}

void LineEditor::moveTo(std::int32_t column) {
    editColumn_ = column;
    insertMode_ = false;
}

bool LineEditor::handleKey(unsigned char key) {
    const std::int32_t col = editColumn_;
    const auto len = static_cast<std::int32_t>(buffer_.size());
    auto at = [this](std::int32_t c) { return buffer_[c - 1]; };
    auto leaveLeft = [this]() {
        ending_ = keys::leftArrow;
        return true;
    };

    switch (key) {
    case keys::backspace:
        if (insertMode_ && insertedCount_ > 0 && col > 1) {
            editColumn_ = col - 1;
            deleteUnderCursor();
            --insertedCount_;
            return false;
        }
        [[fallthrough]];
    case keys::leftArrow:
        if (col == 1) return leaveLeft();
        moveTo(col - 1);
        return false;
    case keys::rightArrow: moveTo(std::min(col + 1, lastEditColumn)); return false;
    case keys::f1:
        if (col == 1) return leaveLeft();
        moveTo(1);
        return false;
    case keys::f4: {
        // Just after the last non-blank character.
        std::int32_t c = std::min(len, lastEditColumn);
        while (c > 1 && at(c) == ' ') --c;
        if (c < lastEditColumn && at(c) != ' ') ++c;
        moveTo(c);
        return false;
    }
    case keys::f3: {
        // To the start of the next word, if there is one within the visible columns.
        std::int32_t c = col;
        while (c <= len && c < lastEditColumn && at(c) != ' ') ++c;
        while (c <= len && c <= lastEditColumn && at(c) == ' ') ++c;
        if (c > len || c > lastEditColumn) c = col;
        moveTo(c);
        return false;
    }
    case keys::f2: {
        // To the start of this word, or of the previous one when on its first character.
        if (col == 1) return leaveLeft();
        std::int32_t c = col;
        while (c > 1 && at(c - 1) == ' ') --c;
        while (c > 1 && at(c - 1) != ' ') --c;
        moveTo(c);
        return false;
    }
    case keys::ctrlT:
        moveTo(std::min(col + tabWidth - (col - 1) % tabWidth, lastEditColumn));
        return false;
    case keys::ctrlU:
    case keys::ctrlD:
        // From between stops this skips the nearest stop: 7 goes to 1.
        if (col == 1) return leaveLeft();
        moveTo(col > tabWidth ? col - tabWidth - (col - 1) % tabWidth : 1);
        return false;
    case keys::ctrlR: redrawScreen(); return false;
    case keys::del:
        deleteUnderCursor();
        insertMode_ = false;
        return false;
    case keys::ins:
    case '^':
        insertMode_ = true;
        insertedCount_ = 0;
        return false;
    case keys::tab:
        for (std::int32_t n = tabWidth - (col - 1) % tabWidth; n > 0; --n) {
            if (!enterCharacter(' ')) break;
        }
        return false;
    default:
        enterCharacter(key < ' ' || key > keys::del127 ? '!' : static_cast<char>(key));
        return false;
    }
}

// Removes the character under the cursor; the rest of the visible text moves left by one.
void LineEditor::deleteUnderCursor() {
    buffer_.erase(editColumn_ - 1, 1);
    if (buffer_.size() < static_cast<std::size_t>(editColumn_)) buffer_.push_back(' ');
    rewriteFrom(editColumn_, 1);
}

bool LineEditor::enterCharacter(char ch) {
    if (insertMode_) {
        if (buffer_.size() >= editor::maxLineText) {
            if (buffer_[0] != ' ') {
                window_.showError("?line too long");
                return false;
            }
            // A full line pays for the new character with its first blank.
            buffer_.erase(0, 1);
            if (editColumn_ > 1) --editColumn_;
            rewriteFrom(1, 0);
        }
        buffer_.insert(buffer_.begin() + (editColumn_ - 1), ch);
        rewriteFrom(editColumn_, 0);
        if (editColumn_ < lastEditColumn) ++insertedCount_;
    } else {
        buffer_[editColumn_ - 1] = ch;
        placeCursor();
        terminal_.writeGlyph(ch);
    }
    ++editColumn_;
    if (editColumn_ > lastEditColumn) {
        if (buffer_[0] == ' ') {
            // Past the last visible column the line moves left under the cursor.
            buffer_.erase(0, 1);
            --editColumn_;
            rewriteFrom(1, buffer_.size() < static_cast<std::size_t>(shownText) ? 1 : 0);
        } else {
            editColumn_ = lastEditColumn;
        }
    }
    if (buffer_.size() < static_cast<std::size_t>(editColumn_)) buffer_.push_back(' ');
    return true;
}

void LineEditor::rewriteFrom(std::int32_t from, int blanks) {
    terminal_.moveCursor(row(), static_cast<int>(from) + textColumn - 1);
    const std::size_t shown = std::min(buffer_.size(), static_cast<std::size_t>(shownText));
    for (auto i = static_cast<std::size_t>(from - 1); i < shown; ++i)
        terminal_.writeGlyph(buffer_[i]);
    for (int i = 0; i < blanks; ++i) terminal_.writeChar(' ');
}

// The whole screen from the store, then the edited row from the edit in progress: the stored
// text is not what the user is typing.
void LineEditor::redrawScreen() {
    window_.redrawAll();
    rewriteFrom(1, 0);
    terminal_.clearToEndOfLine();
}

}  // namespace screen
