// A text form of machine programs for tests, assembled through vm::Builder, and a runner that
// runs a program on both loops (the plain switch and the threaded twin), checks that they agree
// and returns what it wrote.
//
// One statement a line; blank lines and text after ";" are ignored:
//   file NAME                         the source file of the line marks that follow (default t.hv)
//   routine NAME PARAMS RESULTS [LOCALS]   a routine, its code follows
//   process NAME ROUTINE [MEMORY]     a process of the process table
//   initially ROUTINE                 an initially part, in order
//   monitor NAME / global NAME BYTES  a monitor; a global variable of that many bytes
//   NAME:                             a label (local to nothing: names are the program's)
//   @N                                a line mark: what follows is on line N
//   OPCODE OPERAND...                 an instruction; each operand read as its kind says: a
//                                     number, a label, a routine, library routine, monitor or
//                                     global by name, or a 'quoted' constant for STRING
#pragma once

#include "vm/builder.h"
#include "vm/machine.h"
#include "vm/opcodes.h"
#include "vm/verify.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vmtest {

inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == ',') {
            ++i;
        } else if (line[i] == '\'') {
            std::size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) throw std::runtime_error("unclosed quote: " + line);
            out.push_back(line.substr(i, end - i + 1));
            i = end + 1;
        } else {
            std::size_t end = line.find_first_of(" \t,", i);
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

inline vm::Program assemble(const std::string& text) {
    vm::Builder b;
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (auto semi = line.find(';'); semi != std::string::npos && line.find('\'') > semi)
            line.resize(semi);
        auto w = words(line);
        if (!w.empty()) lines.push_back(w);
    }
    std::map<std::string, int> routines, monitors;
    std::map<std::string, std::int32_t> globals;
    std::map<std::string, vm::Label> labels;
    for (const auto& w : lines) {
        if (w[0] == "routine")
            routines[w[1]] = b.routine(w[1], std::stoi(w.at(2)), std::stoi(w.at(3)));
        else if (w[0] == "monitor")
            monitors[w[1]] = b.monitor(w[1]);
        else if (w[0] == "global")
            globals[w[1]] = b.global(std::stoi(w.at(2)));
        else if (w[0].back() == ':')
            labels[w[0].substr(0, w[0].size() - 1)] = b.label();
    }
    auto find = [](const auto& table, const std::string& name) {
        auto it = table.find(name);
        if (it == table.end()) throw std::runtime_error("unknown name " + name);
        return it->second;
    };
    int file = b.file("t.hv");
    for (const auto& w : lines) {
        const std::string& head = w[0];
        if (head == "file") {
            file = b.file(w.at(1));
        } else if (head == "routine") {
            b.begin(routines[w[1]]);
            if (w.size() > 4) b.setLocalBytes(routines[w[1]], std::stoi(w[4]));
        } else if (head == "process") {
            b.process(w.at(1), "", find(routines, w.at(2)), w.size() > 3 ? std::stoi(w[3]) : 0);
        } else if (head == "initially") {
            b.initially(find(routines, w.at(1)));
        } else if (head == "monitor" || head == "global") {
        } else if (head.back() == ':') {
            b.place(labels[head.substr(0, head.size() - 1)]);
        } else if (head[0] == '@') {
            b.line(file, std::stoi(head.substr(1)));
        } else {
            int op = -1;
            for (int i = 0; i < vm::opCount; ++i)
                if (vm::opTable[i].name == head) op = i;
            if (op < 0) throw std::runtime_error("unknown instruction " + head);
            const vm::OpInfo& info = vm::opTable[op];
            if (static_cast<int>(w.size()) - 1 != info.operandCount)
                throw std::runtime_error("wrong operand count: " + head);
            if (info.operandCount == 1 && info.operands[0] == vm::Operand::Label) {
                b.emit(static_cast<vm::Op>(op), find(labels, w[1]));
                continue;
            }
            std::int32_t v[3] = {0, 0, 0};
            for (int i = 0; i < info.operandCount; ++i) {
                const std::string& s = w[static_cast<std::size_t>(i + 1)];
                switch (info.operands[static_cast<std::size_t>(i)]) {
                case vm::Operand::Routine: v[i] = find(routines, s); break;
                case vm::Operand::Monitor: v[i] = find(monitors, s); break;
                case vm::Operand::External: v[i] = b.external(s); break;
                case vm::Operand::Constant: v[i] = b.constant(s.substr(1, s.size() - 2)); break;
                case vm::Operand::Global:
                    v[i] = globals.count(s) ? globals[s] : std::stoi(s);
                    break;
                default: v[i] = static_cast<std::int32_t>(std::stoll(s, nullptr, 0));
                }
            }
            if (info.operandCount == 0) b.emit(static_cast<vm::Op>(op));
            if (info.operandCount == 1) b.emit(static_cast<vm::Op>(op), v[0]);
            if (info.operandCount == 2) b.emit(static_cast<vm::Op>(op), v[0], v[1]);
            if (info.operandCount == 3) b.emit(static_cast<vm::Op>(op), v[0], v[1], v[2]);
        }
    }
    return b.finish();
}

struct RunOutput {
    std::string out;
    std::string err;
    vm::RunEnd end = vm::RunEnd::error;
};

// Reads back what a stream opened with open_memstream holds.
class MemoryStream {
public:
    MemoryStream() : file_(open_memstream(&data_, &size_)) {}
    ~MemoryStream() {
        if (file_) std::fclose(file_);
        std::free(data_);
    }
    std::FILE* file() { return file_; }
    std::string text() {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

inline RunOutput runOnce(const vm::Program& program, const std::string& input, bool fast,
                         vm::RunOptions options) {
    vm::Verified verified = vm::verifyProgram(program);
    if (!verified.error.empty()) throw std::runtime_error("does not verify: " + verified.error);
    std::string inputCopy = input;
    std::FILE* in = inputCopy.empty() ? std::fopen("/dev/null", "rb")
                                      : fmemopen(inputCopy.data(), inputCopy.size(), "rb");
    MemoryStream out, err;
    options.input = in;
    options.output = out.file();
    options.errors = err.file();
    options.fastDispatch = fast;
    RunOutput result;
    {
        vm::Machine machine(program, verified, options);
        result.end = machine.run();
    }
    std::fclose(in);
    result.out = out.text();
    result.err = err.text();
    return result;
}

// Runs on both loops; a difference between them is a test failure.
inline RunOutput run(const vm::Program& program, const std::string& input = "",
                     vm::RunOptions options = {}) {
    RunOutput plain = runOnce(program, input, false, options);
    RunOutput fast = runOnce(program, input, true, options);
    EXPECT_EQ(plain.out, fast.out) << "the two loops disagree";
    EXPECT_EQ(plain.err, fast.err) << "the two loops disagree";
    EXPECT_EQ(plain.end, fast.end) << "the two loops disagree";
    return fast;
}

inline RunOutput run(const std::string& text, const std::string& input = "",
                     vm::RunOptions options = {}) {
    return run(assemble(text), input, options);
}

// The first line of the error stream.
inline std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

}  // namespace vmtest
