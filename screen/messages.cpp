// The window's message operations (the command row and the two message rows) and its part in
// starting, ending and lending the screen to a child program.
#include <algorithm>

#include "screen/window.h"

namespace screen {

bool endsPaging(unsigned char key) { return key == 'q' || key == keys::del || key == keys::escape; }

void Window::writeHighlighted(std::string_view text) {
    terminal_.highlightOn();
    terminal_.writeString(text);
    terminal_.highlightOff();
}

// " ", the message, " ", ending in column 78. A message too long for that starts in column 0
// and is cut to the 77 characters that fit.
void Window::showError(std::string_view message) {
    const std::string_view shown = message.substr(0, shownText);
    terminal_.moveCursor(commandRow, shownText - static_cast<int>(shown.size()));
    terminal_.setColour(colours().message);
    terminal_.highlightOn();
    terminal_.writeChar(' ');
    terminal_.writeString(shown);
    terminal_.writeChar(' ');
    terminal_.highlightOff();
    terminal_.setColour(colours().text);
}

// Up to 79 characters on row 23, the rest (up to 79 more) on row 24.
void Window::showMessage(std::string_view message) {
    terminal_.moveCursor(messageRow, 0);
    if (message.size() <= static_cast<std::size_t>(messageWidth)) {
        terminal_.writeString(message);
        terminal_.clearToEndOfLine();
        terminal_.moveCursor(lastRow, 0);
        terminal_.clearToEndOfLine();
        moreColumn_ = -1;
        return;
    }
    terminal_.writeString(message.substr(0, messageWidth));
    terminal_.clearToEndOfLine();
    terminal_.moveCursor(lastRow, 0);
    const std::string_view rest = message.substr(messageWidth, messageWidth);
    terminal_.writeString(rest);
    terminal_.clearToEndOfLine();
    moreColumn_ = std::min(static_cast<int>(message.size()) - messageWidth, 64);
}

unsigned char Window::morePrompt() {
    terminal_.moveCursor(lastRow, moreColumn_ + 1);
    writeHighlighted(morePromptText);
    const unsigned char key = terminal_.getKey();
    terminal_.moveCursor(lastRow, moreColumn_ + 1);
    terminal_.clearToEndOfLine();
    return key;
}

void Window::showLineMessages() {
    for (const editor::ErrorRecord* error = store_.currentLine->errors; error != nullptr;
         error = error->next) {
        showMessage(error->text);
        if (error->next != nullptr && endsPaging(morePrompt())) break;
    }
}

void Window::releaseScreen() {
    terminal_.clearScreen();
    terminal_.endTerminal();
    terminal_.releaseConsole();
}

void Window::waitForReturn() {
    terminal_.echoOff();
    terminal_.rawOn();
    while (terminal_.keyAvailable()) terminal_.getKey();
    terminal_.moveCursor(lastRow, 0);
    writeHighlighted(hitReturnText);
    terminal_.getKey();
    terminal_.reclaimConsole();
    redrawAll();
}

void Window::startScreen() {
    terminal_.echoOff();
    terminal_.rawOn();
    drawFrame();
    resetWindow();
}

void Window::endScreen() {
    terminal_.moveCursor(lastRow, 0);
    terminal_.clearToBottom();
    terminal_.normalAttribute();
    terminal_.endTerminal();
}

}  // namespace screen
