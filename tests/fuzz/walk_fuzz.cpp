// Fuzz target: the fast table machine against the plain one (tests/walk/lockstep.h) on a program
// made of the fuzz input. Byte 0 chooses the host (scanner-like or parser-like, with or without
// frequent operations), bytes 1-8 seed its answers, and the rest, two bytes a word (low byte
// first), is the program: at most 1024 words. A program that fails the checks must be refused by
// both; one that passes them is run only when every cycle of it asks the host (else a run need
// not end). Any difference aborts.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/walk/lockstep.h"

namespace {

template <class Host>
void check(const walk::Program& program, std::uint64_t seed) {
    const std::vector<walk::Word> keys = walktest::testedValues(program);
    const walktest::LockstepResult r = walktest::lockstep<Host>(
        program, [&] { return Host(seed, keys, 102, 300, 300); }, 2000);
    if (!r.difference.empty()) {
        std::fprintf(stderr, "fast and plain machines differ: %s\n", r.difference.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    std::uint64_t seed = 0;
    for (int i = 1; i <= 8; ++i) seed = seed << 8 | data[i];
    std::vector<walk::Word> words;
    for (std::size_t i = 9; i + 1 < size && words.size() < 1024; i += 2)
        words.push_back(static_cast<walk::Word>(data[i] | data[i + 1] << 8));
    const walk::Program program{"fuzz", words, {}, {}};
    if (walk::verify(program).ok && !walktest::everyCycleAsksTheHost(program)) return 0;
    switch (data[0] % 4) {
    case 0: check<walktest::RandomHost<false, 10>>(program, seed); break;
    case 1:
        check<walktest::RandomHost<false, 4, std::array<walk::Word, 3>{14, 15, 16}>>(program, seed);
        break;
    case 2: check<walktest::RandomHost<true, 127>>(program, seed); break;
    default:
        check<walktest::RandomHost<true, 5, std::array<walk::Word, 2>{17, 14}>>(program, seed);
        break;
    }
    return 0;
}
