// Reply lines from standard input and text to standard output through the I/O package.
#include "install/console.h"

namespace install {

IoConsole::IoConsole(iopkg::IoPackage& io) : io_(io) {
    io_.open(iopkg::stdOutput, iopkg::Mode::write, iopkg::Kind::binary);
}

void IoConsole::write(std::string_view text) { io_.putString(iopkg::stdOutput, text); }

std::optional<std::string> IoConsole::readLine() {
    char buffer[iopkg::maxLineLength + 1];
    const std::size_t count = io_.getLine(iopkg::stdInput, buffer);
    if (count == 0) return std::nullopt;
    std::string line(buffer, count);
    if (line.back() == '\n') return line;
    if (count < iopkg::maxLineLength) return line + '\n';  // the input ended inside the line
    // An overlong line: drop the rest of it.
    for (;;) {
        const std::size_t more = io_.getLine(iopkg::stdInput, buffer);
        if (more == 0 || buffer[more - 1] == '\n') break;
    }
    return line;
}

}  // namespace install
