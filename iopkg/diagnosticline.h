// The one-line diagnostic of the pass programs:
//   Line N of FILE: MESSAGE
// written piece by piece through the I/O package, so that nothing allocates.
#pragma once

#include <string_view>

#include "iopkg/iopkg.h"

namespace iopkg {

// Writes "Line `line` of `fileName`: " then `message` and `detail` and a new line to `file`.
void writeDiagnosticLine(IoPackage& io, int file, unsigned line, std::string_view fileName,
                         std::string_view message, std::string_view detail = {});

}  // namespace iopkg
