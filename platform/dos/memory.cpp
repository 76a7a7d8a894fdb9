// The smaller of the address space left under RLIMIT_AS and half the physical memory.
#include "platform/dos/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace dos {

namespace {

// The bytes mapped now (the first figure of /proc/self/statm, in pages); 0 when unknown.
std::size_t mappedBytes(std::size_t page) {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    if (!(statm >> pages)) return 0;
    return pages * page;
}

}  // namespace

std::size_t memoryAvailable() {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const long physicalPages = ::sysconf(_SC_PHYS_PAGES);
    const std::size_t page = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
    std::size_t available = SIZE_MAX;
    if (physicalPages > 0) available = static_cast<std::size_t>(physicalPages) / 2 * page;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::size_t mapped = mappedBytes(page);
        const auto cap = static_cast<std::size_t>(limit.rlim_cur);
        available = std::min(available, cap > mapped ? cap - mapped : 0);
    }
    return available;
}

}  // namespace dos
