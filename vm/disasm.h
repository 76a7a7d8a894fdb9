// The disassembler: a program file as text, for tests and for reading what the code generator
// made. Each routine is headed by its name and frame; each instruction is its position, its
// name and its operands (a routine, library routine or monitor by name); a line mark is shown
// where it begins. The tables follow the code.
#pragma once

#include "vm/program.h"

#include <string>

namespace vm {

// The program must have decoded; code that does not decode is shown as far as it does.
std::string disassemble(const Program& program);

}  // namespace vm
