// The verifier (see verify.h): one pass that decodes the code, then one stack-depth walk per
// routine over its paths.
#include "vm/verify.h"

#include "vm/opcodes.h"

#include <algorithm>

namespace vm {

namespace {

// Checked before any code size is cast to std::int32_t, so positions and sums such as pos + n stay
// far below the int32 limit.
constexpr std::int32_t maxCodeWords = 1 << 24;

std::string at(std::int32_t pos, const std::string& what) {
    return "bad code at position " + std::to_string(pos) + ": " + what;
}

// The bytes a fused frame or global access touches, 0 for an instruction that only names one.
std::int32_t fusedWidth(Op op) {
    // The names ending in 16 here, and STOREL16C, touch 2 bytes and the plain ones 4. An opcode
    // left to the default gets width 0, so its offset is checked without any bytes after it.
    switch (op) {
    case Op::LOADL: case Op::STOREL: case Op::INCL: case Op::LOADG: case Op::STOREG: return 4;
    case Op::LOADL16: case Op::STOREL16: case Op::LOADG16: case Op::STOREG16:
    case Op::INCL16: case Op::ADDL16: case Op::STOREL16C: case Op::JEQL16: case Op::JNEL16:
    case Op::JLTL16: case Op::JLEL16: case Op::JGTL16: case Op::JGEL16: return 2;
    default: return 0;
    }
}

// Whether width bytes from offset k fit in an area of limit bytes. Subtracting from limit, after k
// is known to lie in 0..limit, avoids the overflow that k + width could have. With limit 12 and
// width 4, k = 8 passes and k = 9 fails; with width 0, k = 12 still passes.
bool within(std::int32_t k, std::int32_t width, std::int32_t limit) {
    return k >= 0 && k <= limit && width <= limit - k;
}

// Holds what the passes share. decode() fills start_, routines() needs it and fills ends_ and the
// frame sizes, and walk() needs all of these plus the resolved externals, so the order in run()
// matters. Each check returns an error text, empty for success, and the first error ends the run.
class Checker {
public:
    Checker(const Program& p, Verified& v) : p_(p), v_(v) {}

    std::string run() {
        if (p_.globalBytes > maxDataBytes) return "the global data is too large";
        // Compared as 64-bit values, so a huge size can't be cut down to a small one before the
        // test; the 32-bit casts of these sizes further on rely on that.
        if (static_cast<std::int64_t>(p_.constants.size()) > maxDataBytes)
            return "the constants are too large";
        if (static_cast<std::int64_t>(p_.code.size()) > maxCodeWords) return "the code is too large";
        codeSize_ = static_cast<std::int32_t>(p_.code.size());
        if (std::string e = decode(); !e.empty()) return e;
        // Pushed in the order of p_.externals, so one index serves both vectors; walk() uses a
        // CALLX operand directly as an index into v_.externals.
        for (const std::string& name : p_.externals) {
            auto id = findLibraryRoutine(name);
            if (!id) return "uses " + name + ", which the run-time library does not have";
            v_.externals.push_back(*id);
        }
        if (std::string e = routines(); !e.empty()) return e;
        for (const ProcessEntry& q : p_.processes) {
            if (std::string e = startRoutine(q.routine, "process " + q.name); !e.empty()) return e;
            // A memory of 0 is exempt from the range; any other value must lie in
            // minProcessBytes..maxDataBytes.
            if (q.memory != 0 && (q.memory < minProcessBytes || q.memory > maxDataBytes))
                return "process " + q.name + " has a bad memory requirement";
        }
        for (std::int32_t r : p_.initially)
            if (std::string e = startRoutine(r, "an initially part"); !e.empty()) return e;
        // Positions may repeat but not go back, and one may equal codeSize_, just after the last
        // word: 0, 4, 4 passes, while 0, 4, 3 is damaged.
        std::int32_t last = 0;
        for (const LineMark& m : p_.lines) {
            if (m.position < last || m.position > codeSize_ || m.file < 0 ||
                m.file >= static_cast<std::int32_t>(p_.files.size()) || m.line < 0)
                return "the line table is damaged";
            last = m.position;
        }
        for (std::size_t r = 0; r < p_.routines.size(); ++r)
            if (std::string e = walk(static_cast<int>(r)); !e.empty()) return e;
        return "";
    }

private:
    // Steps from instruction to instruction and marks only their first words in start_. With a
    // three-word instruction at 0, positions 1 and 2 stay false, so a label or entry pointing
    // there is refused later.
    std::string decode() {
        start_.assign(p_.code.size() + 1, false);
        for (std::int32_t pos = 0; pos < codeSize_;) {
            std::int32_t w = p_.code[static_cast<std::size_t>(pos)];
            if (w < 0 || w >= opCount) return at(pos, "no instruction has the code " + std::to_string(w));
            start_[static_cast<std::size_t>(pos)] = true;
            std::int32_t n = instructionWords(static_cast<Op>(w));
            if (n > codeSize_ - pos) return at(pos, "the instruction runs past the code");
            pos += n;
        }
        return "";
    }

    // Checks entries and frames, then derives where each routine ends. The results are pushed in
    // routine order, so they share the routine's index.
    std::string routines() {
        std::vector<std::int32_t> entries;
        for (const Routine& r : p_.routines) {
            if (r.entry < 0 || r.entry >= codeSize_ || !start_[static_cast<std::size_t>(r.entry)])
                return "routine " + r.name + " does not start at an instruction";
            if (r.paramWords < 0 || r.paramWords > maxParamWords || r.localBytes < 0 ||
                r.localBytes > maxLocalBytes || r.resultWords < 0 || r.resultWords > 1)
                return "routine " + r.name + " has a bad frame";
            entries.push_back(r.entry);
            // Locals are rounded up to whole 4-byte words: 5 bytes take 8, and 8 stay 8. The range
            // checks above come first, so the sum works on bounded values.
            v_.frameBytes.push_back(localBase(r.paramWords) + (r.localBytes + 3) / 4 * 4);
        }
        std::sort(entries.begin(), entries.end());
        for (const Routine& r : p_.routines) {
            // A routine ends at the next greater entry, whatever the table's order. With entries
            // 0, 40, 25 and 60 words of code, the ends are 25, 60, 40. Routines sharing an entry
            // get the same end, since upper_bound skips equal values.
            auto next = std::upper_bound(entries.begin(), entries.end(), r.entry);
            ends_.push_back(next == entries.end() ? codeSize_ : *next);
        }
        v_.maxStack.assign(p_.routines.size(), 0);
        return "";
    }

    std::string startRoutine(std::int32_t r, const std::string& who) {
        if (r < 0 || r >= static_cast<std::int32_t>(p_.routines.size()))
            return who + " starts no routine";
        const Routine& routine = p_.routines[static_cast<std::size_t>(r)];
        if (routine.paramWords != 0 || routine.resultWords != 0)
            return who + " starts a routine with parameters or a result";
        return "";
    }

    // Label and Local are judged against routine r, the other kinds against the whole program.
    std::string operand(Operand kind, Op op, std::int32_t k, std::int32_t pos, int r) {
        auto count = [](const auto& v) { return static_cast<std::int32_t>(v.size()); };
        bool ok = true;
        switch (kind) {
        case Operand::None:
        case Operand::Value: break;
        case Operand::Size: ok = k >= 0 && k <= maxDataBytes; break;
        case Operand::Label:
            // The range tests must come before start_[k], which they keep in bounds. They also
            // guarantee walk() a jump target at or after the routine's entry.
            ok = k >= p_.routines[static_cast<std::size_t>(r)].entry &&
                 k < ends_[static_cast<std::size_t>(r)] && start_[static_cast<std::size_t>(k)];
            break;
        case Operand::Local:
            // The limit is the whole frame, not just the locals. In a frame of 20 bytes LOADL may
            // use offset 16 but not 17, and LOADL16 may use 18.
            ok = within(k, fusedWidth(op), v_.frameBytes[static_cast<std::size_t>(r)]);
            break;
        case Operand::Global: ok = within(k, fusedWidth(op), p_.globalBytes); break;
        case Operand::Constant: ok = within(k, 0, count(p_.constants)); break;
        case Operand::Routine: ok = k >= 0 && k < count(p_.routines); break;
        case Operand::External: ok = k >= 0 && k < count(p_.externals); break;
        case Operand::Monitor: ok = k >= 0 && k < count(p_.monitors); break;
        }
        return ok ? "" : at(pos, std::string(opInfo(op).name) + " has a bad operand");
    }

    // Follows every path of routine r from its entry, with the operand stack's depth.
    std::string walk(int r) {
        const Routine& routine = p_.routines[static_cast<std::size_t>(r)];
        std::int32_t begin = routine.entry, end = ends_[static_cast<std::size_t>(r)];
        // The stack depth before the instruction at each position, counted from the routine's
        // entry; -1 means not reached yet.
        std::vector<std::int32_t> depth(static_cast<std::size_t>(end - begin), -1);
        std::vector<std::int32_t> todo{begin};
        depth[0] = 0;
        std::int32_t deepest = 0;
        // Records the depth on the first arrival at target and queues it; later arrivals only have
        // to agree. Each position is thus queued at most once, which ends the walk even when the
        // code loops. Arriving with depth 2 by one path and 3 by another is an error.
        auto reach = [&](std::int32_t target, std::int32_t d, std::int32_t from) -> std::string {
            // Must precede the lookup, because depth has no element for end. It also stops code
            // from running on into the routine that follows.
            if (target >= end) return at(from, "the routine " + routine.name + " runs past its end");
            std::int32_t& known = depth[static_cast<std::size_t>(target - begin)];
            if (known == -1) {
                known = d;
                todo.push_back(target);
            } else if (known != d) {
                return at(target, "paths meet with different stack depths");
            }
            return "";
        };
        while (!todo.empty()) {
            std::int32_t pos = todo.back();
            todo.pop_back();
            auto op = static_cast<Op>(p_.code[static_cast<std::size_t>(pos)]);
            const OpInfo& info = opInfo(op);
            // Operands are checked before use: below, k indexes the routine and external tables
            // and a label becomes the next position. Reading the operand words is in range because
            // decode() found the instruction whole.
            for (int i = 0; i < info.operandCount; ++i)
                if (std::string e = operand(info.operands[static_cast<std::size_t>(i)], op,
                                            p_.code[static_cast<std::size_t>(pos + 1 + i)], pos, r);
                    !e.empty())
                    return e;
            std::int32_t pops = info.pops, pushes = info.pushes;
            std::int32_t k = info.operandCount > 0 ? p_.code[static_cast<std::size_t>(pos + 1)] : 0;
            // The stack effect of a call depends on its target, so it replaces the one in the
            // opcode table. Calling a routine with 2 parameter words and 1 result word at depth 5
            // leaves depth 4.
            if (op == Op::CALL) {
                pops = p_.routines[static_cast<std::size_t>(k)].paramWords;
                pushes = p_.routines[static_cast<std::size_t>(k)].resultWords;
            } else if (op == Op::CALLX) {
                const LibraryRoutine& lib = libraryRoutine(v_.externals[static_cast<std::size_t>(k)]);
                pops = lib.argumentWords;
                pushes = lib.resultWords;
            }
            std::int32_t d = depth[static_cast<std::size_t>(pos - begin)];
            if (d < pops) return at(pos, std::string(info.name) + " takes more than the stack holds");
            d = d - pops + pushes;
            if (d > maxOperandWords) return at(pos, "the operand stack grows too deep");
            deepest = std::max(deepest, d);
            std::int32_t next = pos + instructionWords(op);
            switch (op) {
            case Op::RET:
                if (routine.resultWords != 0) return at(pos, "a function returns no value");
                break;
            case Op::RETV:
                if (routine.resultWords != 1) return at(pos, "a procedure returns a value");
                break;
            // Like the returns, these have no successor, so the path ends here.
            case Op::CASEFAIL:
            case Op::NORETURN: break;
            default:
                // A jump goes to its label; any other jump also on to the next instruction.
                if (int l = labelOperand(op); l >= 0)
                    if (std::string e = reach(p_.code[static_cast<std::size_t>(pos + 1 + l)], d, pos); !e.empty())
                        return e;
                // A conditional jump hands the same depth d to its label and to the next
                // instruction.
                if (op != Op::JUMP)
                    if (std::string e = reach(next, d, pos); !e.empty()) return e;
            }
        }
        v_.maxStack[static_cast<std::size_t>(r)] = deepest;
        return "";
    }

    // Both references are borrowed, so the program and the result must outlive the checker.
    const Program& p_;
    Verified& v_;
    std::int32_t codeSize_ = 0;
    // True where an instruction begins; one element longer than the code.
    std::vector<bool> start_;
    // Per routine, the position just past its last word.
    std::vector<std::int32_t> ends_;
};

}  // namespace

// On failure the vectors of the result may be only partly filled, so look at error before using
// them.
Verified verifyProgram(const Program& program) {
    Verified v;
    v.error = Checker(program, v).run();
    return v;
}

}  // namespace vm
