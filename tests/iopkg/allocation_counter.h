// Counts every allocation of a test program of the pass programs: include it in exactly one source
// file of a test binary, which then reads allocationCount() before and after the work it measures.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace iopkg::testing {
inline std::atomic<long> allocations{0};
inline long allocationCount() { return allocations.load(); }
}  // namespace iopkg::testing

// GCC sees the replaced operator delete's free() inlined beside a new-expression and warns,
// though both sides of the pair are replaced together here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++iopkg::testing::allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
