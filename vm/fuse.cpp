// Instruction fusion (see fuse.h): one pass over the code that copies it, fusing pairs, and
// maps every old position to its new one for the jumps, the routines and the line table.
#include "vm/fuse.h"

#include "vm/opcodes.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace vm {

namespace {

struct Instruction {
    Op op;
    std::int32_t operand = 0;  // the first operand (0 when none)
    std::int32_t second = 0;   // the second operand (0 when none)
    std::int32_t third = 0;    // the third operand (0 when none)
};

// The comparison whose jump is taken exactly when `op` gives 1, and the one for 0.
std::optional<Op> jumpOf(Op compare, bool whenTrue) {
    static constexpr std::pair<Op, Op> pairs[] = {{Op::EQ, Op::JEQ}, {Op::NE, Op::JNE}, {Op::LT, Op::JLT},
                                                  {Op::LE, Op::JLE}, {Op::GT, Op::JGT}, {Op::GE, Op::JGE}};
    static constexpr std::pair<Op, Op> opposite[] = {{Op::JEQ, Op::JNE}, {Op::JNE, Op::JEQ}, {Op::JLT, Op::JGE},
                                                     {Op::JLE, Op::JGT}, {Op::JGT, Op::JLE}, {Op::JGE, Op::JLT}};
    for (auto [c, j] : pairs)
        if (c == compare) {
            if (whenTrue) return j;
            for (auto [a, b] : opposite)
                if (a == j) return b;
        }
    return std::nullopt;
}

// The range check of a signedint.
bool shortCheck(const Instruction& i) {
    return i.op == Op::CHECK && i.operand == std::numeric_limits<std::int16_t>::min() &&
           i.second == std::numeric_limits<std::int16_t>::max();
}

// The fused form of a pair, if it has one: its opcode and operand.
std::optional<Instruction> fused(Instruction a, Instruction b, std::int32_t frameBytes, std::int32_t globalBytes) {
    auto fits = [](std::int32_t k, std::int32_t width, std::int32_t limit) {
        return k >= 0 && k <= limit - width;
    };
    if (a.op == Op::LOCAL && b.op == Op::LOAD16S && fits(a.operand, 2, frameBytes)) return Instruction{Op::LOADL16, a.operand};
    if (a.op == Op::LOCAL && b.op == Op::LOAD32 && fits(a.operand, 4, frameBytes)) return Instruction{Op::LOADL, a.operand};
    if (a.op == Op::GLOBAL && b.op == Op::LOAD16S && fits(a.operand, 2, globalBytes)) return Instruction{Op::LOADG16, a.operand};
    if (a.op == Op::GLOBAL && b.op == Op::LOAD32 && fits(a.operand, 4, globalBytes)) return Instruction{Op::LOADG, a.operand};
    if (a.op == Op::PUSH && b.op == Op::ADD) return Instruction{Op::ADDI, a.operand};
    if (a.op == Op::LOADL16 && b.op == Op::ADD) return Instruction{Op::ADDL16, a.operand};
    if (shortCheck(a) && b.op == Op::STOREL16) return Instruction{Op::STOREL16C, b.operand};
    if (a.op == Op::INDEX && a.third == 1 && b.op == Op::LOAD8U) return Instruction{Op::LOADX8U, a.operand, a.second};
    if (a.op == Op::INDEX && a.third == 4 && b.op == Op::LOAD32) return Instruction{Op::LOADX32, a.operand, a.second};
    if (a.op == Op::PUSH && b.op == Op::STORE8) return Instruction{Op::STORE8I, a.operand};
    if (a.op == Op::PUSH && b.op == Op::SUB && a.operand != std::numeric_limits<std::int32_t>::min())
        return Instruction{Op::ADDI, -a.operand};
    if (b.op == Op::JUMPT || b.op == Op::JUMPF) {
        if (a.op == Op::NOT) return Instruction{b.op == Op::JUMPT ? Op::JUMPF : Op::JUMPT, b.operand};
        if (auto j = jumpOf(a.op, b.op == Op::JUMPT)) return Instruction{*j, b.operand};
    }
    static constexpr std::pair<Op, Op> withConstant[] = {{Op::JEQ, Op::JEQI}, {Op::JNE, Op::JNEI}, {Op::JLT, Op::JLTI},
                                                         {Op::JLE, Op::JLEI}, {Op::JGT, Op::JGTI}, {Op::JGE, Op::JGEI}};
    if (a.op == Op::PUSH)
        for (auto [j, ji] : withConstant)
            if (b.op == j) return Instruction{ji, a.operand, b.operand};
    static constexpr std::pair<Op, Op> withLocal[] = {{Op::JEQI, Op::JEQL16}, {Op::JNEI, Op::JNEL16}, {Op::JLTI, Op::JLTL16},
                                                      {Op::JLEI, Op::JLEL16}, {Op::JGTI, Op::JGTL16}, {Op::JGEI, Op::JGEL16}};
    if (a.op == Op::LOADL16)
        for (auto [ji, jl] : withLocal)
            if (b.op == ji) return Instruction{jl, a.operand, b.operand, b.second};
    return std::nullopt;
}

// How many instructions at the start of `run` (straight code: no jump lands after its first)
// one instruction stands for, and that instruction; nothing when the run starts with none.
struct Fusion {
    Instruction instruction;
    std::size_t count = 0;
};

std::optional<Fusion> fusedRun(const std::vector<Instruction>& run, std::int32_t frameBytes,
                               std::int32_t globalBytes) {
    // i := i + n of a signedint frame variable
    if (run.size() >= 4 && run[0].op == Op::LOADL16 && run[1].op == Op::ADDI && shortCheck(run[2]) &&
        run[3].op == Op::STOREL16 && run[3].operand == run[0].operand)
        return Fusion{{Op::INCL16, run[0].operand, run[1].operand}, 4};
    if (run.size() >= 2)
        if (auto f = fused(run[0], run[1], frameBytes, globalBytes)) return Fusion{*f, 2};
    return std::nullopt;
}

// Whether an instruction may stand between an address and the store into it: it neither
// jumps nor calls nor waits nor ends a path (such a stretch runs straight through, and the
// operand stack below it is the same whether the address is there or not).
bool straight(Op op) {
    const OpInfo& info = opInfo(op);
    if (labelOperand(op) >= 0 || info.pops < 0) return false;
    switch (op) {
    case Op::RET: case Op::RETV: case Op::CASEFAIL: case Op::NORETURN: case Op::ENTER: case Op::LEAVE:
    case Op::WAIT: case Op::WAITP: case Op::SIGNAL: case Op::EMPTY: case Op::BUSY: return false;
    default: return true;
    }
}

}  // namespace

namespace {

// One pass: each pair (and address and store) fused once.
Program fuseOnce(const Program& program, const Verified& verified) {
    const std::vector<std::int32_t>& code = program.code;
    auto size = static_cast<std::int32_t>(code.size());
    // The verifier looks only at code a routine can reach: elsewhere a label may be anything.
    auto inCode = [&](std::int32_t k) { return k >= 0 && k <= size; };
    std::vector<bool> target(code.size() + 1, false);
    std::vector<std::int32_t> routineAt(code.size() + 1, -1);  // the routine an entry starts
    for (std::size_t r = 0; r < program.routines.size(); ++r) {
        target[static_cast<std::size_t>(program.routines[r].entry)] = true;
        routineAt[static_cast<std::size_t>(program.routines[r].entry)] = static_cast<std::int32_t>(r);
    }
    for (std::int32_t pos = 0; pos < size; pos += instructionWords(static_cast<Op>(code[static_cast<std::size_t>(pos)]))) {
        const OpInfo& info = opInfo(static_cast<Op>(code[static_cast<std::size_t>(pos)]));
        for (int i = 0; i < info.operandCount; ++i)
            if (info.operands[static_cast<std::size_t>(i)] == Operand::Label && inCode(code[static_cast<std::size_t>(pos + 1 + i)]))
                target[static_cast<std::size_t>(code[static_cast<std::size_t>(pos + 1 + i)])] = true;
    }

    Program out = program;
    out.code.clear();
    std::vector<std::int32_t> moved(code.size() + 1, -1);  // old position -> new
    std::vector<std::size_t> labelWords;                   // new words holding an old label
    std::int32_t frameBytes = 0;
    auto copy = [&](std::int32_t pos) {
        const OpInfo& info = opInfo(static_cast<Op>(code[static_cast<std::size_t>(pos)]));
        out.code.push_back(code[static_cast<std::size_t>(pos)]);
        for (int i = 0; i < info.operandCount; ++i) {
            if (info.operands[static_cast<std::size_t>(i)] == Operand::Label) labelWords.push_back(out.code.size());
            out.code.push_back(code[static_cast<std::size_t>(pos + 1 + i)]);
        }
    };
    auto emit = [&](const Instruction& f) {
        out.code.push_back(static_cast<std::int32_t>(f.op));
        const std::int32_t words[] = {f.operand, f.second, f.third};
        for (int i = 0; i < opInfo(f.op).operandCount; ++i) {
            if (i == labelOperand(f.op)) labelWords.push_back(out.code.size());
            out.code.push_back(words[i]);
        }
    };
    auto at = [&](std::int32_t pos) {
        auto op = static_cast<Op>(code[static_cast<std::size_t>(pos)]);
        int n = opInfo(op).operandCount;
        return Instruction{op, n > 0 ? code[static_cast<std::size_t>(pos + 1)] : 0,
                           n > 1 ? code[static_cast<std::size_t>(pos + 2)] : 0,
                           n > 2 ? code[static_cast<std::size_t>(pos + 3)] : 0};
    };
    // The store that takes the place of an address and its store: position -> fused store.
    std::vector<std::optional<Instruction>> storeAt(code.size() + 1);
    // LOCAL k or GLOBAL k at pos, then a straight stretch that leaves one value above the
    // address, then STORE16 or STORE32: the position of that store, or -1.
    auto storeFor = [&](std::int32_t pos, std::int32_t limit) -> std::int32_t {
        std::int32_t depth = 0;
        for (std::int32_t x = pos + instructionWords(at(pos).op), n = 0; x < size && n < 64; ++n) {
            if (target[static_cast<std::size_t>(x)]) return -1;
            Op op = at(x).op;
            std::int32_t width = op == Op::STORE16 ? 2 : op == Op::STORE32 ? 4 : 0;
            if (depth == 1 && width != 0) {
                std::int32_t k = at(pos).operand;
                return k >= 0 && k <= limit - width ? x : -1;
            }
            const OpInfo& info = opInfo(op);
            if (!straight(op) || info.pops > depth) return -1;
            depth += info.pushes - info.pops;
            x += instructionWords(op);
        }
        return -1;
    };
    std::vector<Instruction> run;
    std::vector<std::int32_t> runAt;  // where each instruction of the run stands
    for (std::int32_t pos = 0; pos < size;) {
        if (std::int32_t r = routineAt[static_cast<std::size_t>(pos)]; r >= 0)
            frameBytes = verified.frameBytes[static_cast<std::size_t>(r)];
        moved[static_cast<std::size_t>(pos)] = static_cast<std::int32_t>(out.code.size());
        std::int32_t next = pos + instructionWords(at(pos).op);
        if (storeAt[static_cast<std::size_t>(pos)]) {
            emit(*storeAt[static_cast<std::size_t>(pos)]);
            pos = next;
            continue;
        }
        run.assign(1, at(pos));  // what may fuse: no jump lands inside, no store moved
        runAt.assign(1, pos);
        for (std::int32_t x = next; run.size() < 4 && x < size && !target[static_cast<std::size_t>(x)] &&
                                    !storeAt[static_cast<std::size_t>(x)];
             x += instructionWords(at(x).op)) {
            run.push_back(at(x));
            runAt.push_back(x);
        }
        std::optional<Fusion> f = fusedRun(run, frameBytes, program.globalBytes);
        if (!f && (at(pos).op == Op::LOCAL || at(pos).op == Op::GLOBAL)) {
            bool local = at(pos).op == Op::LOCAL;
            if (std::int32_t store = storeFor(pos, local ? frameBytes : program.globalBytes); store >= 0) {
                bool half = at(store).op == Op::STORE16;
                Op op = local ? (half ? Op::STOREL16 : Op::STOREL) : (half ? Op::STOREG16 : Op::STOREG);
                storeAt[static_cast<std::size_t>(store)] = Instruction{op, at(pos).operand};
                pos = next;  // the address is no longer pushed
                continue;
            }
        }
        if (!f) {
            copy(pos);
            pos = next;
            continue;
        }
        for (std::size_t i = 1; i < f->count; ++i)
            moved[static_cast<std::size_t>(runAt[i])] = static_cast<std::int32_t>(out.code.size());
        emit(f->instruction);
        pos = runAt[f->count - 1] + instructionWords(run[f->count - 1].op);
    }
    moved[code.size()] = static_cast<std::int32_t>(out.code.size());
    // A line mark inside an instruction moves with the instruction.
    for (std::size_t i = 1; i < moved.size(); ++i)
        if (moved[i] == -1) moved[i] = moved[i - 1];

    for (std::size_t word : labelWords)
        if (inCode(out.code[word])) out.code[word] = moved[static_cast<std::size_t>(out.code[word])];
    for (Routine& r : out.routines) r.entry = moved[static_cast<std::size_t>(r.entry)];
    for (LineMark& m : out.lines) m.position = moved[static_cast<std::size_t>(m.position)];
    return out;
}

}  // namespace

// A second pass fuses what the first made of three (PUSH n; LT; JUMPT L -> PUSH n; JLT L ->
// JLTI n, L), a third what the second made of four (LOADL16 k; JLTI n, L -> JLTL16 k, n, L).
Program fuseInstructions(const Program& program, const Verified& verified) {
    return fuseOnce(fuseOnce(fuseOnce(program, verified), verified), verified);
}

}  // namespace vm
