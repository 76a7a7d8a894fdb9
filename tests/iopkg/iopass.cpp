// A small pass program over the I/O package, for the tests of standard files and runPass.
//   iopass copy             copy standard input to standard output, character by character
//   iopass open NAME        write "partial" and a line end, then read the missing file NAME
//   iopass full             write to /dev/full and end; the last flush fails
//   iopass prompt           write "reply? " without a line end, read a line, echo it
//   iopass status N         end with status N
#include <cstdlib>
#include <string_view>

#include "iopkg/iopkg.h"

int main(int argc, char** argv) {
    iopkg::IoPackage io;
    io.bindArguments(argc, argv);
    const std::string_view what = argc > 1 ? argv[1] : "";
    return iopkg::runPass(io, [&]() -> int {
        if (what == "copy") {
            while (!io.endOfFile(iopkg::stdInput))
                io.putChar(iopkg::stdOutput, static_cast<char>(io.getChar(iopkg::stdInput)));
        } else if (what == "open") {
            io.putString(iopkg::stdOutput, "partial\n");
            io.open(2, iopkg::Mode::read);
        } else if (what == "full") {
            const int file = io.openNamed("/dev/full", iopkg::Mode::write);
            io.putString(file, "lost\n");
        } else if (what == "prompt") {
            io.putString(iopkg::stdOutput, "reply? ");
            char line[iopkg::maxLineLength + 1];
            io.getLine(iopkg::stdInput, line);
            io.putString(iopkg::stdOutput, line);
        } else if (what == "status") {
            return std::atoi(io.name(2).c_str());
        }
        return 0;
    });
}
