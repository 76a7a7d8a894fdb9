// The full-screen pager of the help command: a text file shown 24 lines to a page, each line
// cut to 79 characters, at most 1000 lines, then the hit-return prompt and a full redraw.
#include <array>
#include <string>

#include "platform/dos/files.h"
#include "screen/window.h"

namespace screen {

namespace {

constexpr int pageLines = 24;
constexpr int maxPagedLines = 1000;
constexpr std::size_t maxReadLine = 255;

// Lines of a DOS text file: a line ends at a line feed (a carriage return before it is
// dropped), the file at its last byte or at Ctrl-Z. A line keeps its first 255 characters.
class TextLines {
public:
    explicit TextLines(int handle) : handle_(handle) {}

    bool atEnd() {
        if (position_ == size_) fill();
        return size_ == 0 || buffer_[position_] == 26;
    }

    std::string readLine() {
        std::string line;
        while (!atEnd()) {
            const char ch = buffer_[position_++];
            if (ch == '\n') break;
            if (line.size() < maxReadLine + 1) line.push_back(ch);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > maxReadLine) line.resize(maxReadLine);
        return line;
    }

private:
    void fill() {
        const long count = dos::readFile(handle_, buffer_.data(), buffer_.size());
        size_ = count > 0 ? static_cast<std::size_t>(count) : 0;
        position_ = 0;
    }

    int handle_;
    std::array<char, 4096> buffer_{};
    std::size_t size_ = 0;
    std::size_t position_ = 0;
};

bool endsPaging(unsigned char key) { return key == 'q' || key == keys::del || key == keys::escape; }

}  // namespace

void Window::showFilePaged(std::string_view fileName) {
    const int handle = dos::openFile(fileName, dos::Access::read);
    if (handle < 0) {
        showError("?can't open " + std::string(fileName));
        return;
    }
    TextLines lines(handle);
    terminal_.clearScreen();
    for (int n = 1; n <= maxPagedLines && !lines.atEnd(); ++n) {
        if (n > 1 && (n - 1) % pageLines == 0) {
            terminal_.moveCursor(lastRow, 0);
            writeHighlighted(morePromptText);
            if (endsPaging(terminal_.getKey())) break;
            terminal_.clearScreen();
        }
        const std::string line = lines.readLine();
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
