// The verifier: proves, before anything runs, that a loaded program cannot make the machine run
// past its code or its frames, so that the machine's loop trusts what it was given.
//
// It checks that the code decodes into whole instructions of the opcode table; that each routine
// is a run of code of its own, which every path leaves through RET or RETV (the right one for
// its result words) or CASEFAIL, and whose jumps land on its own instructions; that every
// operand names something that exists (a routine, a library routine, a monitor, a frame byte,
// a global or constant byte inside its area); that the operand stack never goes below the
// routine's own words, has one depth wherever paths meet, and stays within maxOperandWords;
// that processes and initially parts start routines without parameters or result; that the
// line table is ordered and names its files; and that each external reference is a routine of
// the run-time library. Memory accesses through computed addresses are checked as they run.
#pragma once

#include "vm/library.h"
#include "vm/program.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vm {

inline constexpr std::int32_t maxOperandWords = 1024;
inline constexpr std::int32_t maxParamWords = 255;
inline constexpr std::int32_t maxLocalBytes = 1 << 20;
inline constexpr std::int32_t maxDataBytes = 1 << 24;  // global data, constants, a requirement
inline constexpr std::int32_t minProcessBytes = 64;  // a process's least memory requirement

struct Verified {
    std::string error;                  // empty when the program is sound
    std::vector<std::int32_t> maxStack;  // per routine: the deepest its operand stack goes
    std::vector<std::int32_t> frameBytes;  // per routine: parameters, link and locals, rounded
    std::vector<LibraryId> externals;   // per external reference: its library routine
};

Verified verifyProgram(const Program& program);

}  // namespace vm
