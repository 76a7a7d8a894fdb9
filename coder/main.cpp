// coder CHECKED PROGRAM: reads the checked-program file the semantic pass wrote and writes the
// program file (both DOS names, mapped to host paths like every name of the passes). What cannot be
// built is reported as diagnostic lines on standard output; the status is then 1 and no program
// file is written. A checked-program file that cannot be read, or whose tree is not one the code
// generator can build (validate.h), is one line and status 1 as well.
#include <cstdio>
#include <string>

#include "coder/coder.h"
#include "coder/validate.h"
#include "platform/dos/names.h"
#include "semantic/checkedfile.h"
#include "vm/verify.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("coder: usage: coder checked-program program\n");
        return 2;
    }
    semantic::CheckedProgram checked;
    try {
        checked = semantic::readCheckedFile(dos::hostPath(argv[1]));
    } catch (const semantic::CheckedFileError& e) {
        std::printf("coder: %s: %s (byte %zu)\n", argv[1], e.what(), e.offset);
        return 1;
    }
    const coder::Validation validation = coder::validateChecked(checked);
    if (!validation.damage.empty()) {
        std::printf("coder: the checked program is damaged: %s\n", validation.damage.c_str());
        return 1;
    }
    if (!validation.limits.empty()) {
        for (const coder::Diagnostic& d : validation.limits)
            std::printf("%s\n", coder::diagnosticLine(d).c_str());
        return 1;
    }
    coder::Generated generated;
    try {
        generated = coder::generate(checked);
    } catch (const std::exception& e) {
        std::printf("coder: the checked program cannot be built: %s\n", e.what());
        return 1;
    }
    if (!generated.diagnostics.empty()) {
        for (const coder::Diagnostic& d : generated.diagnostics)
            std::printf("%s\n", coder::diagnosticLine(d).c_str());
        return 1;
    }
    // What goexec would refuse is not written: a frame or global data beyond the machine's.
    if (const vm::Verified v = vm::verifyProgram(generated.program); !v.error.empty()) {
        std::printf("coder: the program is beyond the machine: %s\n", v.error.c_str());
        return 1;
    }
    if (!vm::writeProgramFile(dos::hostPath(argv[2]), generated.program)) {
        std::printf("coder: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
