// A small assembler for the Halvern machine: instructions with their operands, labels and their
// fix-ups, line marks, and the program's tables. The code generator writes programs with it,
// and so do the tests.
//
//   vm::Builder b;
//   int file = b.file("a.hv");
//   int main = b.routine("main", 0, 0);
//   b.begin(main);                       // the routine's code starts here
//   b.line(file, 3);
//   b.emit(vm::Op::PUSH, 42);
//   b.emit(vm::Op::PUSH, 1);
//   b.emit(vm::Op::CALLX, b.external("putInt"));
//   b.emit(vm::Op::RET);
//   b.process("main", "", main, 0);
//   vm::Program p = b.finish();
//
// Misuse (a wrong operand count, a label used but never placed, placed twice) throws
// std::logic_error: it is a fault of the caller, never of the program being built.
#pragma once

#include "vm/opcodes.h"
#include "vm/program.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vm {

struct Label {
    int id = -1;
};

class Builder {
public:
    // Tables. Each returns the new entry's index (or, for data, its byte offset).
    int file(const std::string& name);
    int routine(const std::string& name, std::int32_t paramWords, std::int32_t resultWords);
    int process(const std::string& name, const std::string& module, int routine,
                std::int32_t memory);
    void initially(int routine);
    int monitor(const std::string& name);
    int external(const std::string& name);  // the same name twice gives the same index
    std::int32_t global(std::int32_t bytes, std::int32_t align = 4);
    std::int32_t constant(const std::string& bytes);  // equal constants share their bytes

    // Code.
    // Room for this many words of code, taken at once (in large pages when big): a generator
    // that can tell the size of its program saves the growing table's copies and page faults.
    void reserve(std::size_t codeWords);
    void begin(int routine);  // the routine's entry is the next instruction
    void setLocalBytes(int routine, std::int32_t bytes);
    Label label();
    void place(Label label);
    void line(int file, std::int32_t line);  // a line mark at the next instruction
    void emit(Op op);
    void emit(Op op, std::int32_t a);
    void emit(Op op, std::int32_t a, std::int32_t b);
    void emit(Op op, std::int32_t a, std::int32_t b, std::int32_t c);
    void emit(Op op, Label target);                 // JUMP, JUMPF, JUMPT, JEQ .. JGE
    void emit(Op op, std::int32_t k, Label target);  // JEQI .. JGEI
    std::int32_t position() const { return static_cast<std::int32_t>(program_.code.size()); }

    // The finished program: every label resolved. The builder gives it away and is done.
    Program finish();

private:
    void emitWords(Op op, int count, const std::int32_t* operands);

    Program program_;
    std::vector<std::int32_t> labelPositions_;  // -1 until placed
    struct Fixup {
        std::int32_t word;
        int label;
    };
    std::vector<Fixup> fixups_;
};

}  // namespace vm
