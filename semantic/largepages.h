// The pass's one request to the host system: that the big tables of the checked program, whose
// room is reserved at once and then filled in order, be backed by large pages where the system
// offers them, so that filling them takes a few hundred page faults instead of thousands. A hint
// only: where large pages are not offered nothing changes.
#pragma once

#include <cstddef>

namespace semantic {

// For the whole large pages inside [data, data + bytes).
void preferLargePages(const void* data, std::size_t bytes);

}  // namespace semantic
