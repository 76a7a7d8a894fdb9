// Fuzz target: one whole lexgram pass, in process, over the fuzz input as a source file.
// The first byte chooses the form of the run:
//   0  the input is the main file;
//   1  the input is the main file, run with "-I" and the scratch directory;
//   2  the main file includes the input through "%" and "-I", the input including itself.
// Every run builds a fresh I/O package and pass, as the program does.
#include <cstdint>
#include <memory>
#include <string>

#include "iopkg/iopkg.h"
#include "lexgram/pass.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

std::string& scratch() {
    static std::string directory = fuzz::enterScratchDirectory("lexgram-fuzz");
    return directory;
}

int runPass(int argc, const char* const* argv) {
    try {
        iopkg::IoPackage io;
        io.bindArguments(argc, argv);
        auto pass = std::make_unique<lexgram::Pass>(io);
        return pass->run(argc, argv);
    } catch (const iopkg::IoError&) {
        return 1;  // the program's I/O failure line and status
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int form = data[0] % 3;
    ++data;
    --size;
    const std::string& dir = scratch();
    switch (form) {
    case 0: {
        fuzz::writeFile("a.hv", data, size);
        const char* argv[] = {"lexgram", "a.hv", "a.tok", "a.ids"};
        runPass(4, argv);
        break;
    }
    case 1: {
        fuzz::writeFile("a.hv", data, size);
        const char* argv[] = {"lexgram", "a.hv", "a.tok", "a.ids", "-I", dir.c_str()};
        runPass(6, argv);
        break;
    }
    default: {
        // The input is "%b.hv" and includes itself before its own text.
        std::string self = "include '%b.hv'\n";
        std::string text = self + std::string(reinterpret_cast<const char*>(data), size);
        fuzz::writeFile("b.hv", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        const std::string main = "const x := 1;\ninclude '%b.hv'\nvar y : signedint;\n";
        fuzz::writeFile("m.hv", reinterpret_cast<const std::uint8_t*>(main.data()), main.size());
        const char* argv[] = {"lexgram", "m.hv", "m.tok", "m.ids", "-I", dir.c_str()};
        runPass(6, argv);
        break;
    }
    }
    return 0;
}
