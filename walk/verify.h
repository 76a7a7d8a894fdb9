// The check a table program passes before a machine runs it: every instruction reachable from
// index 0 (through fall-through, jumps, calls, returns and choice tables) lies inside the
// program with its operand, and so do all jump, call and choice targets and the tables. The
// interpreter relies on it and does no bounds checks of its own.
#pragma once

#include <cstddef>
#include <string>

#include "walk/program.h"

namespace walk {

struct Verdict {
  bool ok = true;
  std::size_t index = 0;  // the instruction at fault (one inside the program)
  std::string what;       // what is wrong, for a test or a debugging session
};

Verdict verify(const Program& program);

}  // namespace walk
