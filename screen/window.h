// The screen window: 21 text rows showing lines of the line store, a marker column, the
// separator, the command row and two message rows, kept in step with the store while redrawing
// as little as possible. All output goes through the terminal layer.
//
//   rows 0..20  the window: column 0 marker, column 1 blank, columns 2..78 the first 77
//               characters of the line
//   row 21      separator: 79 copies of the separator character
//   row 22      command row: the echo of a typed command, error messages right-aligned
//   rows 23, 24 message rows; the more and hit-return prompts on row 24
//
// Between commands the cursor rests in column 0 of the current line's row.
//
// The window keeps references to lines it shows (topLine, lastCurrent). Commands that free
// lines the window may still refer to (emptying the store) call resetWindow before the next
// update; every other change is found by the update itself (needsRedraw, the saved neighbours
// of topLine, the line count).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/linestore.h"
#include "screen/terminal.h"

namespace screen {

constexpr int windowRows = static_cast<int>(editor::windowHeight);  // 21 text rows
constexpr int separatorRow = windowRows;                            // 21
constexpr int commandRow = windowRows + 1;                          // 22
constexpr int messageRow = windowRows + 2;                          // 23
constexpr int lastRow = windowRows + 3;                             // 24
constexpr int textColumn = 2;     // first screen column of a line's text
constexpr int shownText = 77;     // characters of a line the window shows
constexpr int messageWidth = 79;  // characters of a message on one message row
constexpr int separatorLength = 79;
static_assert(lastRow == screenRows - 1, "the message rows end the screen");
static_assert(textColumn + shownText == 79, "a line's text ends in column 78");

inline constexpr std::string_view morePromptText = " [ More ... ] ";
inline constexpr std::string_view hitReturnText = " [Hit return to continue] ";

// The keys that stop the pager and a run of line messages at a prompt: "q", Del and Esc.
bool endsPaging(unsigned char key);

// One colour scheme: colour numbers for the terminal layer's setColour.
struct ColourScheme {
    int frame;  // marker column and separator
    int text;
    int message;  // error messages on the command row
};

inline constexpr std::array<ColourScheme, 5> colourSchemes{{
    {5, 5, 5},
    {5, 7, 6},
    {5, 6, 2},
    {1, 7, 6},
    {6, 5, 2},
}};
constexpr int startingColourScheme = 1;

// The display characters, each one character of the PC character set.
struct DisplayCharacters {
    char border;  // marker column of ordinary rows and of rows past the end
    char currentMarker;
    char messageMarker;  // the line has compiler messages
    char markMarker;     // the line is marked
    char separator;
};

inline constexpr DisplayCharacters plainCharacters{'|', '>', 'E', '*', '-'};
inline constexpr DisplayCharacters blockCharacters{'\xDB', '\x10', 'E', '*', '\xDF'};

class Window {
public:
    Window(Terminal& terminal, editor::LineStore& store);

    // Clear the screen and draw the border column and the separator in the frame colour.
    void drawFrame();
    // Forget the layout: the next updateWindow redraws every row.
    void resetWindow();
    // Bring the window up to date with the store: a scroll and the new rows when the current
    // line moved by less than a window, a full redraw otherwise; rows of unchanged lines are
    // not rewritten.
    void updateWindow();
    void redrawAll();         // drawFrame, resetWindow, updateWindow (Ctrl-R)
    void nextColourScheme();  // Alt-C

    void showCurrentLine();    // after the current line's text or markers changed
    void moveCurrentMarker();  // after the current line moved

    // "?..." right-aligned and highlighted on the command row, the last blank in column 78.
    // A message longer than 77 characters starts in column 0 and shows its first 77.
    void showError(std::string_view message);
    // On row 23, the continuation on row 24. Row 24 shows at most 79 more characters: a
    // message longer than 158 characters is cut there.
    void showMessage(std::string_view message);
    // " [ More ... ] " after the last message, read one key, remove the prompt.
    unsigned char morePrompt();
    // The compiler messages of the current line, one at a time; "q", Del or Esc stops.
    void showLineMessages();
    // Full-screen pager: 24 lines to a page, at most 1000 lines, each cut to 79 characters.
    void showFilePaged(std::string_view fileName);

    // Around a child program that writes to the console.
    void releaseScreen();
    void waitForReturn();

    void startScreen();  // echo off, raw on, frame, reset
    void endScreen();    // cursor to row 24, clear to the bottom, normal attribute, hand back

    // The drawing steps the operations above are built from (the line editor uses them too).
    void drawMarker(std::int32_t n, const editor::LineRecord* line);
    void drawLine(std::int32_t n, editor::LineRecord* line);
    void recentreWindow();

    // Layout state.
    int rowOf(std::int32_t n) const { return static_cast<int>(n - topNumber_); }
    const editor::LineRecord* topLine() const { return topLine_; }
    std::int32_t topNumber() const { return topNumber_; }
    std::int32_t bottomNumber() const { return bottomNumber_; }
    std::int32_t lastCurrentNumber() const { return lastCurrentNumber_; }
    bool frameFresh() const { return frameFresh_; }
    int moreColumn() const { return moreColumn_; }

    int colourScheme() const { return colourScheme_; }
    const ColourScheme& colours() const { return colourSchemes[colourScheme_]; }
    const DisplayCharacters& characters() const { return characters_; }

    Terminal& terminal() { return terminal_; }
    editor::LineStore& store() { return store_; }

private:
    // What one incremental update has found and done so far.
    struct UpdatePass {
        bool currentDrawn = false;   // a row drawn carried the current line's marker
        std::int32_t lastShown = 0;  // lines numbered above it have no picture yet
        std::int32_t blankRows = 0;  // rows below the text still showing deleted lines
    };
    void redrawWindowRows();
    void scrollDownTo(std::int32_t k, UpdatePass& pass);
    void scrollUpTo(std::int32_t k, UpdatePass& pass);
    void refreshRows(UpdatePass& pass);
    void drawForUpdate(std::int32_t n, editor::LineRecord* line, UpdatePass& pass);

    void placeCursor();  // column 0 of the current line's row
    bool layoutAgrees(std::int32_t k) const;
    bool rowsMarkedFromCurrent() const;
    void writeHighlighted(std::string_view text);

    Terminal& terminal_;
    editor::LineStore& store_;

    editor::LineRecord* topLine_;
    std::int32_t topNumber_ = 0;
    std::int32_t bottomNumber_ = 0;
    const editor::LineRecord* savedNext_ = nullptr;  // topLine's neighbours at the last layout
    const editor::LineRecord* savedPrev_ = nullptr;
    const editor::LineRecord* lastCurrent_;
    std::int32_t lastCurrentNumber_ = 0;
    bool frameFresh_ = false;
    int moreColumn_ = -1;

    int colourScheme_ = startingColourScheme;
    DisplayCharacters characters_ = blockCharacters;
    std::string separatorLine_;
};

}  // namespace screen
