// The Halvern side of the machine's benchmarks: programs in the machine's text form (NAME.vma
// beside this file, vm/textasm.h), written as the code generator writes code, until the
// compiler builds the same programs from Halvern sources:
//   vm_bench_programs SOURCE.vma N FILE
// writes the program of SOURCE with its size $N (and $N1 for N + 1) to the program file FILE.
// Each prints what its Lua twin (NAME.lua) prints.
#include "vm/program.h"
#include "vm/textasm.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

std::string substitute(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vm_bench_programs SOURCE.vma N FILE\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "vm_bench_programs: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    long n = std::stol(argv[2]);
    text = substitute(substitute(text, "$N1", std::to_string(n + 1)), "$N", std::to_string(n));
    try {
        if (!vm::writeProgramFile(argv[3], vm::assembleText(text))) {
            std::fprintf(stderr, "vm_bench_programs: cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "vm_bench_programs: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
