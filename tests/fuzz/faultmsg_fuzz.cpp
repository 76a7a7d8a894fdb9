// Fuzz target: faultmsg's filter over a coded stream, with an identifier table file.
// The fuzz input is split at its first "\x00\x01\x02" mark: the part before it is the
// identifier table file, the part after it the coded stream (no mark: an empty table file and
// the whole input as the stream). The output goes to the null device.
#include <cstdint>
#include <cstring>
#include <memory>

#include "faultmsg/faultmsg.h"
#include "iopkg/iopkg.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterScratchDirectory("faultmsg-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Split parts = fuzz::splitAtMark(data, size);
    const std::size_t split = parts.firstEnd;
    const std::size_t streamStart = parts.secondStart;
    fuzz::writeFile("ids", data, split);
    fuzz::writeFile("codes", data + streamStart, size - streamStart);

    const char* argv[] = {"faultmsg", "ids"};
    try {
        iopkg::IoPackage io;
        io.bindArguments(2, argv);
        const int input = io.openNamed("codes", iopkg::Mode::read);
        const int output = io.openNamed("nul", iopkg::Mode::write);
        auto program = std::make_unique<faultmsg::FaultMsg>();
        program->run(io, input, output);
        io.flushAll();
    } catch (const iopkg::IoError&) {
        // "invalid integer input" and the like: the program's failure line and status 1.
    }
    return 0;
}
