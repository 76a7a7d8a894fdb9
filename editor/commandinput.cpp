// Command-line input: one key is a command by itself, except ":" and Ctrl-C (and "/", "?",
// "{", "}", which stay in the line), which start a line typed on the command row.
#include <algorithm>

#include "editor/commands.h"

namespace editor {

namespace {

namespace k = screen::keys;

constexpr std::size_t typedEchoLimit = 77;  // characters of a typed line that are shown
constexpr std::size_t typedLimit = 78;      // characters a typed line may hold

bool startsTypedMode(unsigned char key) {
    return key == ':' || key == k::ctrlC || key == '/' || key == '?' || key == '{' || key == '}';
}

// Single-key mode: the special keys become command characters.
unsigned char translateSingleKey(unsigned char key) {
    switch (key) {
    case k::enter: return '+';
    case 'n': return '/';
    case 'p': return '?';
    case k::leftArrow:
    case k::f1:
    case k::f2:
    case 21:  // Ctrl-U
    case 4:   // Ctrl-D
    case k::escape: return command::nullCommand;
    case k::f3:
    case k::f4:
    case 20:  // Ctrl-T
        return command::rightArrow;
    case k::upArrow:
    case k::downArrow:
    case k::rightArrow:
    case command::nullCommand:
    case command::ctrlZ:
    case command::ctrlR:
    case command::altC: return key;
    default: return key < ' ' || key > k::del127 ? '!' : key;
    }
}

// The single-key commands that move or redraw: no echo, the message rows keep their text.
bool isQuietKey(unsigned char key) {
    switch (key) {
    case '+':
    case '-':
    case command::upArrow:
    case command::downArrow:
    case command::rightArrow:
    case command::nullCommand:
    case command::ctrlZ:
    case command::ctrlR:
    case command::altC: return true;
    default: return false;
    }
}

}  // namespace

void Editor::cursorToCurrentRow() {
    const int row = std::clamp(window.rowOf(store.currentNumber), 0, screen::windowRows - 1);
    terminal.moveCursor(row, 0);
}

void Editor::readCommand() {
    commandBuffer.clear();
    cursorToCurrentRow();
    const unsigned char first = terminal.getKey();

    if (!startsTypedMode(first)) {
        const unsigned char key = translateSingleKey(first);
        commandBuffer = commandText(key);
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
    if (first != ':' && first != k::ctrlC) commandBuffer = commandText(first);
    for (;;) {
        unsigned char key = terminal.getKey();
        if (key == k::leftArrow)
            key = k::backspace;
        else if (key == k::rightArrow)
            key = ' ';
        else if (key == k::upArrow || key == k::downArrow || key == k::escape)
            key = k::enter;
        if (key == k::enter) break;
        if (key >= ' ' && key < k::del127 && commandBuffer.size() < typedEchoLimit)
            terminal.writeChar(static_cast<char>(key));
        if (key == k::backspace) {
            if (!commandBuffer.empty()) {
                commandBuffer.pop_back();
                terminal.writeString("\b \b");
            } else {
                terminal.moveCursor(screen::commandRow, 1);
            }
        } else if (key == k::tab) {
            const std::size_t n = std::min<std::size_t>(4, typedLimit - commandBuffer.size());
            terminal.writeString(std::string(n, ' '));
            commandBuffer.append(n, ' ');
        } else if (commandBuffer.size() >= typedLimit) {
            window.showError("?command too long");
            commandBuffer.clear();
            break;
        } else {
            commandBuffer.push_back(key < ' ' || key > k::del127 ? '!' : static_cast<char>(key));
        }
    }
    if (commandBuffer.empty()) commandBuffer.assign(1, '.');
    terminal.moveCursor(screen::messageRow, 0);
    terminal.clearToBottom();
    terminal.moveCursor(screen::commandRow, 0);
}

}  // namespace editor
