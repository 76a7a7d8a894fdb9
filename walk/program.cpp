// Instruction names of the table machine.
#include "walk/program.h"

#include <array>

namespace walk {

// Uses the opcode word as a position in a fixed table, so names must stand in opcode value order;
// words from firstSemantic up give an empty view.
std::string_view opcodeName(Word code) {
    static constexpr std::array<std::string_view, firstSemantic> names = {
        "Call",   "Return",    "EndChoiceRule", "JumpBack", "JumpForward",
        "Input",  "InputAny",  "InputChoice",   "Emit",     "Error",
        "Choice", "EndChoice", "SetParameter",  "SetResult"};
    return code < firstSemantic ? names[code] : std::string_view{};
}

}  // namespace walk
