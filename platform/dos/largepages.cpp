// Transparent huge pages through madvise; the kernel ignores the advice when they are off.
#include "platform/dos/largepages.h"

#include <sys/mman.h>

#include <cstdint>

namespace dos {

void adviseLargePages(void* start, std::size_t bytes) {
    constexpr std::uintptr_t large = std::uintptr_t{2} << 20;
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (from + large - 1) & ~(large - 1);
    const std::uintptr_t end = (from + bytes) & ~(large - 1);
    if (start == nullptr || end <= first) return;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace dos
