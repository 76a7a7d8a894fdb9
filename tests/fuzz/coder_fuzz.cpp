// Fuzz target: checked-program files through the reader, the validation of the tree and the code
// generator. The input is the bytes of a checked-program file. A file that reads and validates
// is one coder must build without a crash, an exception or a sanitizer report; when it builds
// without diagnostics, the program file it would write must load back and pass the verifier,
// as goexec loads and verifies it, unless its frames or data are beyond the machine's (coder
// itself refuses those).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "coder/coder.h"
#include "coder/validate.h"
#include "semantic/checkedfile.h"
#include "vm/program.h"
#include "vm/verify.h"

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// A program whose frames or data the machine cannot hold: coder verifies what it would write
// and refuses it with one line, which is not a fault of the generator.
bool beyondTheMachine(const vm::Program& p) {
    if (p.globalBytes > vm::maxDataBytes) return true;
    for (const vm::Routine& r : p.routines)
        if (r.localBytes > vm::maxLocalBytes || r.paramWords > vm::maxParamWords) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    semantic::CheckedProgram checked;
    try {
        checked = semantic::readChecked(bytes);
    } catch (const semantic::CheckedFileError&) {
        return 0;
    }
    const coder::Validation validation = coder::validateChecked(checked);
    if (!validation.damage.empty() || !validation.limits.empty()) return 0;
    coder::Generated generated;
    try {
        generated = coder::generate(checked);
    } catch (const std::exception& e) {
        fault(std::string("the code generator threw on a tree that validates: ") + e.what());
    }
    if (!generated.diagnostics.empty()) return 0;
    const vm::LoadResult loaded = vm::decodeProgram(vm::encodeProgram(generated.program));
    if (!loaded.error.empty()) fault("the program file does not load: " + loaded.error);
    const vm::Verified verified = vm::verifyProgram(loaded.program);
    if (!verified.error.empty() && !beyondTheMachine(loaded.program))
        fault("the program does not verify: " + verified.error);
    return 0;
}
