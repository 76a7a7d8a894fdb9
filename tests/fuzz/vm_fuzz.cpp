// Fuzz target: program files through the loader, the verifier and the machine. Byte 0 chooses
// the form of the rest: odd, the bytes of a program file as they are; even, code words (four
// bytes each, at most 512) that make the body of a program which has every kind of thing for
// operands to name (globals, constants, routines, a monitor, a process, library routines).
// A file that loads and verifies runs as written on the plain loop and fused on the threaded
// loop for a bounded number of steps, with a small heap; the two must end the same way. Nothing may crash or touch memory outside the machine
// (AddressSanitizer sees to that).
#include "tests/fuzz/fuzz_common.h"
#include "vm/builder.h"
#include "vm/fuse.h"
#include "vm/machine.h"
#include "vm/program.h"
#include "vm/verify.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

vm::Program skeleton(const std::uint8_t* data, std::size_t size) {
    vm::Builder b;
    int file = b.file("f.hv");
    b.global(64);
    b.constant("constant text");
    b.monitor("m");
    for (const char* name : {"putChar", "putInt", "putString", "getLine", "appendText", "intToText",
                             "textToInt", "nextRandom", "compareStrings"})
        b.external(name);
    int helper = b.routine("helper", 2, 1);
    int body = b.routine("body", 0, 0);
    b.begin(helper);
    b.setLocalBytes(helper, 8);
    b.emit(vm::Op::LOADL, 0);
    b.emit(vm::Op::RETV);
    b.begin(body);
    b.setLocalBytes(body, 32);
    b.line(file, 1);
    vm::Program p = b.finish();
    for (std::size_t i = 0; i + 3 < size && i < 4 * 512; i += 4)
        p.code.push_back(static_cast<std::int32_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16 |
                                                   static_cast<std::uint32_t>(data[i + 3]) << 24));
    p.initially.push_back(body);
    p.processes.push_back(vm::ProcessEntry{"p", "", body, 0});
    return p;
}

bool mentionsPause(const vm::Program& p) {
    for (const std::string& name : p.externals)
        if (name == "pause") return true;
    return false;
}

vm::RunEnd runOn(const vm::Program& p, const vm::Verified& v, bool fast, std::FILE* sink) {
    vm::RunOptions options;
    options.heapBytes = 1 << 16;
    options.stepLimit = 20000;
    options.fastDispatch = fast;
    options.input = sink;
    options.output = sink;
    options.errors = sink;
    vm::Machine machine(p, v, options);
    return machine.run();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = fuzz::enterScratchDirectory("vm_fuzz");
    (void)dir;
    if (size < 1) return 0;
    vm::Program program;
    if (data[0] % 2 == 1) {
        vm::LoadResult loaded = vm::decodeProgram(
            std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
        if (!loaded.error.empty()) return 0;
        program = std::move(loaded.program);
    } else {
        program = skeleton(data + 1, size - 1);
    }
    vm::Verified verified = vm::verifyProgram(program);
    if (!verified.error.empty() || mentionsPause(program)) return 0;
    // As goexec runs it: fused, on the threaded loop; against the program as written, plain.
    vm::Program fused = vm::fuseInstructions(program, verified);
    if (!vm::verifyProgram(fused).error.empty()) {
        std::fprintf(stderr, "the fused program does not verify\n");
        std::abort();
    }
    static std::FILE* sink = std::fopen("/dev/null", "r+");
    vm::RunEnd plain = runOn(program, verified, false, sink);
    vm::RunEnd fast = runOn(fused, verified, true, sink);
    if (plain != fast) {
        std::fprintf(stderr, "the plain run and the fused, threaded run end differently\n");
        std::abort();
    }
    return 0;
}
