/*
 * Runs a Generator over the checked program, then collects its diagnostics, which are noted while
 * the code is being generated.
 */
#include "coder/coder.h"

namespace coder {

Generated generate(const semantic::CheckedProgram& checked) {
    Generator generator(checked);
    Generated out;
    out.program = generator.run();
    out.diagnostics = generator.diagnostics();
    return out;
}

std::string diagnosticLine(const Diagnostic& d) {
    return "Line " + std::to_string(d.line) + " of " + d.file + ": " + d.message;
}

}  // namespace coder
