// The disassembler: a table program as text, one instruction per line, rules by name.
//   rule NAME                  at the first instruction of each rule
//   IIII  Name [operand] [; note]
// Choice tables are listed where they lie, one line for the count and one per pair:
//   IIII  table N
//   IIII    VALUE -> TARGET
// Jumps and choices show their target index, calls the rule name, semantic operations their
// name when the program carries it.
#pragma once

#include <string>

#include "walk/program.h"

namespace walk {

std::string disassemble(const Program& program);

}  // namespace walk
