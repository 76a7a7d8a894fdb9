// The reachability check of table programs; see verify.h.
#include "walk/verify.h"

#include <vector>

namespace walk {

// Walks the program from index 0 with a work list, following both the target and the return point
// of a call and every alternative of a choice. An instruction's operand and table are checked
// before they are used to queue successors. The first fault ends the walk; otherwise the marked
// indexes become the instruction list.
Verdict verify(const Program& program) {
    const std::span<const Word> w = program.words;
    const std::size_t size = w.size();
    if (size == 0) return {false, 0, "empty program"};
    std::vector<bool> seen(size, false);
    std::vector<std::size_t> work{0};
    Verdict v;
    // Queues the successor `to` of the instruction at `from`; false (and v filled) when it lies
    // outside the program.
    auto next = [&](std::size_t from, std::size_t to, const char* what) {
        if (to < size) {
            work.push_back(to);
            return true;
        }
        v = {false, from, what};
        return false;
    };

    while (!work.empty()) {
        const std::size_t i = work.back();
        work.pop_back();
        // Several paths can queue the same index; skipping it here also ends the walk on programs
        // that loop.
        if (seen[i]) continue;
        seen[i] = true;
        const Word code = w[i];
        if (code > v.highestCode) v.highestCode = code;
        if (hasOperand(code) && i + 1 >= size) return {false, i, "operand missing at the end"};
        const std::size_t k = i + 1;  // operand index
        bool ok = true;
        switch (static_cast<Opcode>(code)) {
        case Opcode::Call:
            ok = next(i, w[k], "call outside the program") &&
                 next(i, k + 1, "nothing to return to after the call");
            break;
        case Opcode::Return: break;
        case Opcode::JumpBack:
            // The distance counts back from the operand, and a larger one would wrap the unsigned
            // subtraction; k = 5 with operand 3 gives 2.
            if (w[k] > k) return {false, i, "jump before the start"};
            ok = next(i, k - w[k], "jump outside the program");
            break;
        case Opcode::JumpForward: ok = next(i, k + w[k], "jump past the end"); break;
        case Opcode::InputChoice:
        case Opcode::Choice: {
            const std::size_t t = k + w[k];
            if (t >= size) return {false, i, "choice table outside the program"};
            const std::size_t n = w[t];
            // With t = 10 and n = 2, keys are at 11 and 13, distances at 12 and 14, and the
            // default path starts at 15.
            if (t + 2 * n >= size) return {false, i, "choice table runs past the end"};
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t q = t + 2 + 2 * j;
                if (w[q] > q) return {false, i, "alternative before the start"};
                // No upper bound check is needed, as the target is at most q, which lies inside
                // the table.
                work.push_back(q - w[q]);
            }
            ok = next(i, t + 1 + 2 * n, "no default path");
            break;
        }
        default: ok = next(i, hasOperand(code) ? k + 1 : k, "execution runs past the end"); break;
        }
        if (!ok) return v;
    }
    // The walk visits indexes out of order; scanning the marks gives the ascending list.
    for (std::size_t i = 0; i < size; ++i)
        if (seen[i]) v.instructions.push_back(i);
    return v;
}

}  // namespace walk
