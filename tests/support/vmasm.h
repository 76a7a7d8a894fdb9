// Test helpers for machine programs: the text form (vm/textasm.h) and a runner that runs a
// program on both loops (the plain switch and the threaded twin), checks that they agree and
// returns what it wrote.
#pragma once

#include "vm/fuse.h"
#include "vm/machine.h"
#include "vm/textasm.h"
#include "vm/verify.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace vmtest {

inline vm::Program assemble(const std::string& text) { return vm::assembleText(text); }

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

// One run on one loop; `verified` is the program's verification (or that of the program it was
// fused from).
inline RunOutput runOnce(const vm::Program& program, const vm::Verified& verified, const std::string& input,
                         bool fast, vm::RunOptions options) {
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

// Runs the program as written on the plain loop, and fused (vm/fuse.h) on the threaded loop,
// as goexec runs it; a difference between the two is a test failure.
inline RunOutput run(const vm::Program& program, const std::string& input = "",
                     vm::RunOptions options = {}) {
    vm::Verified verified = vm::verifyProgram(program);
    if (!verified.error.empty()) throw std::runtime_error("does not verify: " + verified.error);
    vm::Program fused = vm::fuseInstructions(program, verified);
    EXPECT_EQ(vm::verifyProgram(fused).error, "") << "the fused program does not verify";
    RunOutput plain = runOnce(program, verified, input, false, options);
    RunOutput fast = runOnce(fused, verified, input, true, options);
    EXPECT_EQ(plain.out, fast.out) << "the plain and the fused, threaded runs disagree";
    EXPECT_EQ(plain.err, fast.err) << "the plain and the fused, threaded runs disagree";
    EXPECT_EQ(plain.end, fast.end) << "the plain and the fused, threaded runs disagree";
    return fast;
}

inline RunOutput run(const std::string& text, const std::string& input = "",
                     vm::RunOptions options = {}) {
    return run(assemble(text), input, options);
}

// A process that recurses `depth` levels on line 9, then prints "1". Each level reserves 36
// bytes of its stack (a parameter, the link, 20 local bytes, one operand word), the process's
// own routine 16 more. `memory` is its requirement (0: the launcher's).
inline std::string recursion(int depth, int memory) {
    return "routine down 1 0 20\n@9\nLOADL 0\nJUMPF done\nLOADL 0\nADDI -1\nCALL down\ndone:\nRET\n"
           "routine main 0 0\nPUSH " + std::to_string(depth) + "\nCALL down\nPUSH 1\nPUSH 1\nCALLX putInt\nRET\n"
           "process p main " + std::to_string(memory) + "\n";
}

// The first line of the error stream.
inline std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

}  // namespace vmtest
