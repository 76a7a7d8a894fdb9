// The check a table program passes before a machine runs it: every instruction reachable from
// index 0 (through fall-through, jumps, calls, returns and choice tables) lies inside the
// program with its operand, and so do all jump, call and choice targets and the tables. The
// interpreter relies on it and does no bounds checks of its own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "walk/program.h"

namespace walk {

struct Verdict {
    bool ok = true;
    std::size_t index = 0;  // the instruction at fault (one inside the program)
    std::string what;       // what is wrong, for a test or a debugging session
    Word highestCode = 0;   // the highest opcode of a reachable instruction
    // When ok: the indexes of the reachable instructions, in ascending order (the machine
    // decodes these).
    std::vector<std::size_t> instructions;
};

Verdict verify(const Program& program);

}  // namespace walk
