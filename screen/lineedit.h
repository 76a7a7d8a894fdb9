// The window line editor: edits the current line in place on its window row and returns the
// key that left the line (Enter, Esc, up or down arrow, or left arrow for a move out of column
// 1). It works on a private copy of the text and stores it, without trailing blanks, only when
// it returns.
//
//   - overwrite by default; Ins or "^" starts insert mode, and Backspace then takes back the
//     characters inserted since (insertedCount), then moves left;
//   - the cursor reaches text column 77 (editColumn, kept from one call to the next); the text
//     may hold 100 characters, those beyond column 77 stay unseen;
//   - typing past column 77 of a line that begins with a blank moves the whole line one
//     column left instead;
//   - a new empty line starts under the indentation of the nearest non-empty line above,
//     unless its first key is pasted (the host terminal's bracketed paste): pasted lines keep
//     exactly their own blanks.
//
// Screen column = editColumn + 1 (text column 1 is screen column 2).
#pragma once

#include <cstdint>
#include <string>

#include "screen/window.h"

namespace screen {

constexpr std::int32_t lastEditColumn = shownText;  // 77: the cursor goes no further
constexpr std::size_t editBufferLimit = 255;        // characters of the edit buffer

class LineEditor {
public:
    explicit LineEditor(Window& window);

    // Edits the current line. Without keepColumn the cursor starts in column 1, or under the
    // indentation of the line above for an empty line. The ending key: Enter, Esc (also for
    // Ctrl-C), up arrow, down arrow, or left arrow (left arrow, F1, F2, Ctrl-U, Ctrl-D or
    // Backspace acting as left arrow pressed in column 1).
    unsigned char editLine(bool keepColumn);

    // The cursor's position in the text, from 1, at most 77.
    std::int32_t editColumn() const { return editColumn_; }

private:
    // One key of the loop; true when it ends the editing (the key is then in ending_).
    bool handleKey(unsigned char key);
    // False when the character was refused ("?line too long").
    bool enterCharacter(char ch);
    void deleteUnderCursor();
    void moveTo(std::int32_t column);  // a movement: insert mode off
    std::int32_t autoIndentColumn() const;

    // Screen output of the row being edited.
    int row() const;
    void placeCursor();
    // Rewrites the visible text from text column `from` (at most column 77), then `blanks`
    // blanks; the cursor is put back afterwards by the caller.
    void rewriteFrom(std::int32_t from, int blanks);
    void redrawScreen();  // Ctrl-R: the whole screen, this row from the edit in progress

    Window& window_;
    Terminal& terminal_;
    editor::LineStore& store_;

    std::int32_t editColumn_ = 1;
    std::string buffer_;
    bool insertMode_ = false;
    std::int32_t insertedCount_ = 0;
    unsigned char ending_ = 0;
};

}  // namespace screen
