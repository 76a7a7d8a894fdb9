// Command-line input: one key is a command by itself, except ":" and Ctrl-C (and "/", "?",
// "{", "}", which stay in the line), which start a line typed on the command row.
#include <algorithm>

#include "editor/commands.h"

namespace editor {

namespace {

// The length is tested before a character is added, so the 78th is stored but not echoed.
constexpr std::size_t typedEchoLimit = 77;  // characters of a typed line that are shown
constexpr std::size_t typedLimit = 78;      // characters a typed line may hold

bool startsTypedMode(unsigned char key) {
    return key == ':' || key == keys::ctrlC || key == '/' || key == '?' || key == '{' || key == '}';
}

// Single-key mode: the special keys become command characters.
unsigned char translateSingleKey(unsigned char key) {
    switch (key) {
    case keys::enter: return '+';
    case 'n': return '/';
    case 'p': return '?';
    case keys::leftArrow:
    case keys::f1:
    case keys::f2:
    case keys::ctrlU:
    case keys::ctrlD:
    case keys::escape: return keys::nullCommand;
    case keys::f3:
    case keys::f4:
    case keys::ctrlT: return keys::rightArrow;
    case keys::upArrow:
    case keys::downArrow:
    case keys::rightArrow:
    case keys::nullCommand:
    case keys::ctrlZ:
    case keys::ctrlR:
    case keys::altC: return key;
    // No entry of the command table belongs to '!', so other control keys and codes above 127 end
    // in badCommand.
    default: return key < ' ' || key > keys::del127 ? '!' : key;
    }
}

// The single-key commands that move or redraw: no echo, the message rows keep their text.
bool isQuietKey(unsigned char key) {
    switch (key) {
    case '+':
    case '-':
    case keys::upArrow:
    case keys::downArrow:
    case keys::rightArrow:
    case keys::nullCommand:
    case keys::ctrlZ:
    case keys::ctrlR:
    case keys::altC: return true;
    default: return false;
    }
}

}  // namespace

// The clamp keeps the cursor on a window row even when rowOf gives a row outside the window.
void Editor::cursorToCurrentRow() {
    const int row = std::clamp(window.rowOf(store.currentNumber), 0, screen::windowRows - 1);
    terminal.moveCursor(row, 0);
}

// Leaves at least one character in commandBuffer on every path; commandLoop then takes the range
// off its front and dispatches on what remains.
void Editor::readCommand() {
    commandBuffer.clear();
    cursorToCurrentRow();
    const unsigned char first = terminal.getKey();

    if (!startsTypedMode(first)) {
        const unsigned char key = translateSingleKey(first);
        commandBuffer = commandText(key);
        // Returns before the clearing below, which would wipe the message rows.
        if (isQuietKey(key)) {
            cursorToCurrentRow();
            return;
        }
        terminal.moveCursor(screen::commandRow, 0);
        terminal.writeChar(static_cast<char>(key));
        terminal.clearToEndOfLine();
        terminal.moveCursor(screen::messageRow, 0);
        terminal.clearToBottom();
        terminal.moveCursor(screen::commandRow, 0);
        return;
    }

    terminal.moveCursor(screen::commandRow, 0);
    terminal.writeChar(static_cast<char>(first));
    terminal.clearToEndOfLine();
    // ":" and Ctrl-C only open the line, while the other starters are themselves the command:
    // ":5,9d" leaves "5,9d", but "/abc" stays "/abc".
    if (first != ':' && first != keys::ctrlC) commandBuffer = commandText(first);
    for (;;) {
        unsigned char key = terminal.getKey();
        // Arrows and Escape act as line-editing keys here; Escape submits what was typed, it does
        // not cancel it.
        if (key == keys::leftArrow)
            key = keys::backspace;
        else if (key == keys::rightArrow)
            key = ' ';
        else if (key == keys::upArrow || key == keys::downArrow || key == keys::escape)
            key = keys::enter;
        if (key == keys::enter) break;
        if (key >= ' ' && key < keys::del127 && commandBuffer.size() < typedEchoLimit)
            terminal.writeChar(static_cast<char>(key));
        if (key == keys::backspace) {
            if (!commandBuffer.empty()) {
                commandBuffer.pop_back();
                terminal.writeString("\b \b");
            } else {
                terminal.moveCursor(screen::commandRow, 1);
            }
        } else if (key == keys::tab) {
            // The length never exceeds typedLimit, so the subtraction cannot wrap: at 76
            // characters a tab adds two blanks, at 78 none.
            const std::size_t n = std::min<std::size_t>(4, typedLimit - commandBuffer.size());
            terminal.writeString(std::string(n, ' '));
            commandBuffer.append(n, ' ');
        } else if (commandBuffer.size() >= typedLimit) {
            // One character too many drops the whole line, so a cut-off command is never run; the
            // "." set below takes its place.
            window.showError("?command too long");
            commandBuffer.clear();
            break;
        } else {
            commandBuffer.push_back(key < ' ' || key > keys::del127 ? '!' : static_cast<char>(key));
        }
    }
    // parseRange reads "." as the current line and uses it up; dispatchCommand then fills in ";"
    // and, as an address was given, does not step to the next line.
    if (commandBuffer.empty()) commandBuffer.assign(1, '.');
    terminal.moveCursor(screen::messageRow, 0);
    terminal.clearToBottom();
    terminal.moveCursor(screen::commandRow, 0);
}

}  // namespace editor
