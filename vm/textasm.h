// A text form of machine programs, assembled through vm::Builder: the inverse of the
// disassembler's view, for tests and benchmarks that write programs by hand.
//
// One statement a line; blank lines and text after ";" are ignored:
//   file NAME                         the source file of the line marks that follow (default t.hv)
//   routine NAME PARAMS RESULTS [LOCALS]   a routine, its code follows
//   process NAME ROUTINE [MEMORY]     a process of the process table
//   initially ROUTINE                 an initially part, in order
//   monitor NAME / global NAME BYTES  a monitor; a global variable of that many bytes
//   NAME:                             a label (names are the whole program's)
//   @N                                a line mark: what follows is on line N
//   OPCODE OPERAND...                 an instruction; each operand read as its kind says: a
//                                     number, a label, a routine, library routine, monitor or
//                                     global by name, or a 'quoted' constant for STRING
// A mistake in the text throws std::runtime_error naming it.
#pragma once

#include "vm/program.h"

#include <string>

namespace vm {

Program assembleText(const std::string& text);

}  // namespace vm
