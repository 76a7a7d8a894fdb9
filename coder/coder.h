// The code generator: the checked program (semantic/checked.h) in, the program for the machine
// (vm/program.h) out. The program `coder CHECKED PROGRAM` reads the checked-program file and
// writes the program file; see main.cpp.
#pragma once

#include <string>
#include <vector>

#include "coder/generator.h"
#include "semantic/checked.h"
#include "vm/program.h"

namespace coder {

struct Generated {
    vm::Program program;
    std::vector<Diagnostic> diagnostics;  // not empty: the program cannot be built
};

Generated generate(const semantic::CheckedProgram& checked);

// "Line N of FILE: message", the diagnostic line of the compiler's passes.
std::string diagnosticLine(const Diagnostic& d);

}  // namespace coder
