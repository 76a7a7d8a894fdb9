#include "coder/coder.h"

#include "coder/validate.h"

namespace coder {

Generated generate(const semantic::CheckedProgram& checked) {
    Generated out;
    out.diagnostics = machineLimits(checked);
    if (!out.diagnostics.empty()) return out;
    Generator generator(checked);
    out.program = generator.run();
    out.diagnostics = generator.diagnostics();
    return out;
}

std::string diagnosticLine(const Diagnostic& d) {
    return "Line " + std::to_string(d.line) + " of " + d.file + ": " + d.message;
}

}  // namespace coder
