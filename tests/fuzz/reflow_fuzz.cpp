// Fuzz target: one whole reflow run, in process, over the fuzz input as the source file.
// The first byte chooses the width: even 120 columns, odd 80 ("-n"). Every run builds a fresh
// I/O package and paragrapher, as the program does; the formatted text goes to the null device
// and the parser's diagnostics to a file of the scratch directory.
#include <cstdint>
#include <memory>

#include "iopkg/iopkg.h"
#include "reflow/paragrapher.h"
#include "tests/fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterScratchDirectory("reflow-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool narrow = (data[0] & 1) != 0;
    fuzz::writeFile("a.hv", data + 1, size - 1);
    const char* argv[] = {"reflow", "a.hv", narrow ? "-n" : "-w"};
    try {
        iopkg::IoPackage io;
        io.bindArguments(3, argv);
        const int errors = io.openNamed("err", iopkg::Mode::write);
        auto paragrapher = std::make_unique<reflow::Paragrapher>(io, errors);
        paragrapher->run();
        io.flushAll();
    } catch (const iopkg::IoError&) {
        // the program's I/O failure line and status
    }
    return 0;
}
