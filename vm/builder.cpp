// The builder (see builder.h).
#include "vm/builder.h"

#include "platform/dos/largepages.h"

#include <stdexcept>
#include <utility>

namespace vm {

// Builds a program by appending to its tables and to one flat vector of code words, where each
// instruction is an opcode followed by its operands. Table calls hand back indices that later
// calls take as operands. Jumps are written with a zero operand and remembered in fixups_, while
// place records where each label ends up, so a jump may come before or after its target. Finish
// joins the two and moves the program out, so it comes last.
int Builder::file(const std::string& name) {
    for (std::size_t i = 0; i < program_.files.size(); ++i)
        if (program_.files[i] == name) return static_cast<int>(i);
    program_.files.push_back(name);
    return static_cast<int>(program_.files.size() - 1);
}

// The entry stays -1 until begin is called for this index, and the local size stays 0 until
// setLocalBytes. Names are not compared, so calling twice with one name makes two routines.
int Builder::routine(const std::string& name, std::int32_t paramWords, std::int32_t resultWords) {
    program_.routines.push_back(Routine{name, -1, paramWords, 0, resultWords});
    return static_cast<int>(program_.routines.size() - 1);
}

int Builder::process(const std::string& name, const std::string& module, int routine,
                     std::int32_t memory) {
    program_.processes.push_back(ProcessEntry{name, module, routine, memory});
    return static_cast<int>(program_.processes.size() - 1);
}

void Builder::initially(int routine) { program_.initially.push_back(routine); }

int Builder::monitor(const std::string& name) {
    program_.monitors.push_back(name);
    return static_cast<int>(program_.monitors.size() - 1);
}

int Builder::external(const std::string& name) {
    for (std::size_t i = 0; i < program_.externals.size(); ++i)
        if (program_.externals[i] == name) return static_cast<int>(i);
    program_.externals.push_back(name);
    return static_cast<int>(program_.externals.size() - 1);
}

std::int32_t Builder::global(std::int32_t bytes, std::int32_t align) {
    // Rounds the running size up to a multiple of align before placing the data: with 5 bytes used
    // and align 4, (5 + 3) / 4 * 4 gives offset 8. An align of 1 or less adds no padding.
    if (align > 1) program_.globalBytes = (program_.globalBytes + align - 1) / align * align;
    std::int32_t at = program_.globalBytes;
    program_.globalBytes += bytes;
    return at;
}

std::int32_t Builder::constant(const std::string& bytes) {
    if (!bytes.empty()) {
        // The search covers the whole pool, so a match may lie inside an earlier constant or
        // across two neighbours: with "abcd" in the pool, "bc" gives offset 1. Bytes already in
        // the pool must therefore never change.
        std::size_t found = program_.constants.find(bytes);
        if (found != std::string::npos) return static_cast<std::int32_t>(found);
    }
    auto at = static_cast<std::int32_t>(program_.constants.size());
    program_.constants += bytes;
    return at;
}

void Builder::reserve(std::size_t codeWords) {
    program_.code.reserve(codeWords);
    // The advice must follow the reserve, since it needs the address and real capacity of the new
    // block. Code that outgrows the capacity moves to another block, which has had no such advice.
    dos::adviseLargePages(program_.code.data(), program_.code.capacity() * sizeof(std::int32_t));
}

void Builder::begin(int routine) {
    if (routine < 0 || routine >= static_cast<int>(program_.routines.size()))
        throw std::logic_error("Builder::begin: no such routine");
    program_.routines[static_cast<std::size_t>(routine)].entry = position();
}

void Builder::setLocalBytes(int routine, std::int32_t bytes) {
    if (routine < 0 || routine >= static_cast<int>(program_.routines.size()))
        throw std::logic_error("Builder::setLocalBytes: no such routine");
    program_.routines[static_cast<std::size_t>(routine)].localBytes = bytes;
}

Label Builder::label() {
    // The label's id is its index here, and -1 can mark an unplaced label because code positions
    // start at 0.
    labelPositions_.push_back(-1);
    return Label{static_cast<int>(labelPositions_.size() - 1)};
}

void Builder::place(Label label) {
    if (label.id < 0 || label.id >= static_cast<int>(labelPositions_.size()))
        throw std::logic_error("Builder::place: not a label of this builder");
    std::int32_t& at = labelPositions_[static_cast<std::size_t>(label.id)];
    if (at != -1) throw std::logic_error("Builder::place: label placed twice");
    at = position();
}

void Builder::line(int file, std::int32_t line) {
    LineMark mark{position(), file, line};
    // Two marks with no code between them share a position, so the later one replaces the earlier
    // and each position keeps a single mark. Marks also stay in rising order of position, because
    // code only grows.
    if (!program_.lines.empty() && program_.lines.back().position == mark.position)
        program_.lines.back() = mark;
    else
        program_.lines.push_back(mark);
}

void Builder::emitWords(Op op, int count, const std::int32_t* operands) {
    const OpInfo& info = opInfo(op);
    // Checked before anything is appended, so a wrong count leaves the code unchanged.
    if (count != info.operandCount)
        throw std::logic_error("Builder::emit: " + std::string(info.name) + " takes " +
                               std::to_string(info.operandCount) + " operands");
    program_.code.push_back(static_cast<std::int32_t>(op));
    for (int i = 0; i < count; ++i) program_.code.push_back(operands[i]);
}

void Builder::emit(Op op) { emitWords(op, 0, nullptr); }

void Builder::emit(Op op, std::int32_t a) {
    // A plain number here would get no fixup, so finish could not resolve it.
    if (labelOperand(op) >= 0)
        throw std::logic_error("Builder::emit: a jump takes a Label");
    emitWords(op, 1, &a);
}

void Builder::emit(Op op, std::int32_t a, std::int32_t b) {
    if (labelOperand(op) >= 0) throw std::logic_error("Builder::emit: a jump takes a Label");
    std::int32_t w[] = {a, b};
    emitWords(op, 2, w);
}

void Builder::emit(Op op, std::int32_t a, std::int32_t b, std::int32_t c) {
    std::int32_t w[] = {a, b, c};
    emitWords(op, 3, w);
}

void Builder::emit(Op op, Label target) {
    if (opInfo(op).operands[0] != Operand::Label || opInfo(op).operandCount != 1)
        throw std::logic_error("Builder::emit: " + std::string(opInfo(op).name) +
                               " takes no label");
    if (target.id < 0 || target.id >= static_cast<int>(labelPositions_.size()))
        throw std::logic_error("Builder::emit: not a label of this builder");
    std::int32_t zero = 0;
    emitWords(op, 1, &zero);
    // The operand is the last word written: an instruction starting at position 10 has its opcode
    // at 10 and its operand at 11, position() is then 12, and the fixup records 11.
    fixups_.push_back(Fixup{position() - 1, target.id});
}

void Builder::emit(Op op, std::int32_t k, Label target) {
    // The label has to be the second and last operand, because the fixup below again points at the
    // last word written.
    if (labelOperand(op) != 1 || opInfo(op).operandCount != 2)
        throw std::logic_error("Builder::emit: " + std::string(opInfo(op).name) +
                               " takes no value and label");
    if (target.id < 0 || target.id >= static_cast<int>(labelPositions_.size()))
        throw std::logic_error("Builder::emit: not a label of this builder");
    std::int32_t w[] = {k, 0};
    emitWords(op, 2, w);
    fixups_.push_back(Fixup{position() - 1, target.id});
}

Program Builder::finish() {
    for (const Fixup& f : fixups_) {
        std::int32_t at = labelPositions_[static_cast<std::size_t>(f.label)];
        if (at == -1) throw std::logic_error("Builder::finish: a label used but never placed");
        // Targets are absolute word positions in the code, not distances: a label placed at 20 and
        // used by word 11 stores 20 in code[11].
        program_.code[static_cast<std::size_t>(f.word)] = at;
    }
    fixups_.clear();
    return std::move(program_);
}

}  // namespace vm
