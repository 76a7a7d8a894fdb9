// How much memory this program may still take from the host: what DOS would report as the
// largest block it can allocate. The host has two limits: the address-space limit (ulimit -v),
// of which what is mapped already is spent, and the physical memory, of which a run takes at
// most half, so that it runs out of memory by itself instead of being killed by the kernel.
#pragma once

#include <cstddef>

namespace dos {

std::size_t memoryAvailable();

}  // namespace dos
