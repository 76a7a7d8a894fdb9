// Large pages for big tables. Filling a table of many megabytes costs a page fault for every
// 4 KB page it touches, and on the host those faults can cost as much as the work of filling
// it; backed by large pages (2 MB) the same table takes a few hundred times fewer faults.
#pragma once

#include <cstddef>

namespace dos {

// Asks the host to back the whole large pages inside [start, start + bytes) with large pages
// when they are first touched; a range holding none is left alone. Only advice: what the
// memory holds and how it behaves stay the same when the host does not follow it.
void adviseLargePages(void* start, std::size_t bytes);

}  // namespace dos
