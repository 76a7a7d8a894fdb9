// The diagnostic line of the pass programs.
#include "iopkg/diagnosticline.h"

#include <charconv>
#include <cstddef>

namespace iopkg {

// Puts the line out piece by piece, so an IoError midway leaves the earlier pieces written or
// buffered.
void writeDiagnosticLine(IoPackage& io, int file, unsigned line, std::string_view fileName,
                         std::string_view message, std::string_view detail) {
    // A 32-bit number has at most 10 digits (4294967295), so the conversion cannot run out of
    // room.
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, line).ptr;
    io.putString(file, "Line ");
    // to_chars adds no NUL, so the length comes from its end pointer.
    io.putString(file, std::string_view(number, static_cast<std::size_t>(end - number)));
    io.putString(file, " of ");
    io.putString(file, fileName);
    io.putString(file, ": ");
    io.putString(file, message);
    io.putString(file, detail);
    io.putChar(file, '\n');
}

}  // namespace iopkg
