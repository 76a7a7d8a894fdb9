// goexec: the launcher of Halvern programs.
//   goexec [=N] program [arguments]
// loads the program file (a DOS name or a host path), verifies it and runs it (with its
// instruction pairs fused, vm/fuse.h): its output on
// standard output, its input from standard input, run-time errors and the process table on
// standard error. N is the memory requirement in bytes of each process that names none, and of
// the initially parts (3000 when not given). Status 0 after a normal end; 1 after a run-time
// error, a damaged or foreign file, or Ctrl-C (which writes the process table first).
#include "vm/fuse.h"
#include "vm/machine.h"
#include "vm/program.h"
#include "vm/verify.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Set by the SIGINT handler, read by the machine between turns. A signal handler can reach
// nothing else, so this one flag lives at namespace scope.
volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void onInterrupt(int) { interruptRequested = 1; }

int fail(const std::string& line) {
    std::fprintf(stderr, "goexec: %s\n", line.c_str());
    return 1;
}

// "=N": a decimal byte count from 64 to the machine's largest requirement.
bool parseMemory(const char* text, std::int32_t& memory) {
    long long value = 0;
    if (!*text) return false;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9' || value > vm::maxDataBytes) return false;
        value = value * 10 + (*c - '0');
    }
    if (value < 64 || value > vm::maxDataBytes) return false;
    memory = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    vm::RunOptions options;
    if (arg < argc && argv[arg][0] == '=') {
        if (!parseMemory(argv[arg] + 1, options.defaultMemory))
            return fail(std::string("bad memory requirement ") + argv[arg]);
        ++arg;
    }
    if (arg >= argc) return fail("usage: goexec [=N] program [arguments]");
    std::string name = argv[arg];

    vm::LoadResult loaded = vm::readProgramFile(name);
    if (!loaded.error.empty()) return fail(name + ": " + loaded.error);
    vm::Verified verified = vm::verifyProgram(loaded.program);
    if (!verified.error.empty()) return fail(name + ": " + verified.error);

    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a read of the terminal returns, and the run stops
    sigaction(SIGINT, &action, nullptr);
    options.interrupted = &interruptRequested;

    // The fused program runs when it verifies too (it always should), with the memory figures
    // of the program as written.
    vm::Program fused = vm::fuseInstructions(loaded.program, verified);
    const vm::Program& program = vm::verifyProgram(fused).error.empty() ? fused : loaded.program;
    vm::Machine machine(program, verified, options);
    return machine.exitStatus(machine.run());
}
