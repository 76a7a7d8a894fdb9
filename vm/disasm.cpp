// The disassembler (see disasm.h).
#include "vm/disasm.h"

#include "vm/opcodes.h"

#include <map>

namespace vm {

namespace {

// Renders a program as text in one pass over its code, then lists the global and constant sizes,
// the processes and the initial routines. Routine headings are gathered by entry position
// beforehand, and line marks are followed with a second index that moves along with the code
// position. An operand index outside its table is printed as "?" and the number instead of being
// looked up.
template <typename Names>
std::string nameOf(const Names& names, std::int32_t k) {
    if (k < 0 || k >= static_cast<std::int32_t>(names.size())) return "?" + std::to_string(k);
    return names[static_cast<std::size_t>(k)];
}

std::string operandText(const Program& p, Operand kind, std::int32_t k) {
    switch (kind) {
    case Operand::Routine:
        if (k >= 0 && k < static_cast<std::int32_t>(p.routines.size()))
            return p.routines[static_cast<std::size_t>(k)].name;
        return "?" + std::to_string(k);
    case Operand::External: return nameOf(p.externals, k);
    case Operand::Monitor: return nameOf(p.monitors, k);
    case Operand::Label: return "@" + std::to_string(k);
    default: return std::to_string(k);
    }
}

}  // namespace

std::string disassemble(const Program& p) {
    std::map<std::int32_t, std::string> heads;
    for (const Routine& r : p.routines)
        heads[r.entry] += r.name + ": params " + std::to_string(r.paramWords) + ", locals " +
                          std::to_string(r.localBytes) + ", results " +
                          std::to_string(r.resultWords) + "\n";
    std::string out;
    std::size_t mark = 0;
    auto size = static_cast<std::int32_t>(p.code.size());
    for (std::int32_t pos = 0; pos < size;) {
        if (auto h = heads.find(pos); h != heads.end()) out += h->second;
        // Relies on marks sorted by position. A mark that falls inside an instruction is passed
        // over without being printed, so it cannot hold up those after it.
        while (mark < p.lines.size() && p.lines[mark].position <= pos) {
            if (p.lines[mark].position == pos)
                out += "  ; line " + std::to_string(p.lines[mark].line) + " of " +
                       nameOf(p.files, p.lines[mark].file) + "\n";
            ++mark;
        }
        std::int32_t w = p.code[static_cast<std::size_t>(pos)];
        // The range tests come first because instructionWords may only be asked about a real
        // opcode. The last test stops an instruction whose operands would run past the end of the
        // code. After either failure the next instruction's start is unknown, so the loop ends,
        // but the tables below are still printed.
        if (w < 0 || w >= opCount || pos + instructionWords(static_cast<Op>(w)) > size) {
            out += "  " + std::to_string(pos) + "\t?" + std::to_string(w) + "\n";
            break;
        }
        const OpInfo& info = opInfo(static_cast<Op>(w));
        out += "  " + std::to_string(pos) + "\t" + std::string(info.name);
        for (int i = 0; i < info.operandCount; ++i)
            out += (i == 0 ? " " : ", ") +
                   operandText(p, info.operands[static_cast<std::size_t>(i)],
                               p.code[static_cast<std::size_t>(pos + 1 + i)]);
        out += "\n";
        pos += 1 + info.operandCount;
    }
    out += "globals " + std::to_string(p.globalBytes) + ", constants " +
           std::to_string(p.constants.size()) + "\n";
    for (const ProcessEntry& q : p.processes)
        out += "process " + q.name + " of " + (q.module.empty() ? "-" : q.module) + ": " +
               operandText(p, Operand::Routine, q.routine) + ", memory " +
               std::to_string(q.memory) + "\n";
    for (std::int32_t r : p.initially)
        out += "initially " + operandText(p, Operand::Routine, r) + "\n";
    return out;
}

}  // namespace vm
