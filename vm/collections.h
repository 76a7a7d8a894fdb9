// The elements of collections, in the heap area of the machine's memory. A pointer holds a
// handle, never an address: a number from 1 to 65535 (a pointer variable takes two bytes; 0 is
// nil) naming a slot of the handle table. Slots never used come first; a freed slot is used
// again only when none is left, the longest freed first, so that a pointer kept from before a
// free is recognised as freed until 65535 other elements have come and gone. Freed blocks are
// reused for elements of the same size.
#pragma once

#include "vm/faults.h"
#include "vm/memory.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vm {

inline constexpr std::int32_t maxHandle = 65535;

class Collections {
public:
    Collections(std::int32_t heapBase, std::int32_t heapEnd) : next_(heapBase), end_(heapEnd) {}

    // A new zeroed element of n bytes: its handle, or 0 when the heap or the handles are used up.
    std::int32_t allocate(Memory& memory, std::int32_t bytes);
    // The address of a live element, or the fault of a nil or freed handle.
    std::optional<Fault> resolve(std::int32_t handle, std::int32_t& address) const;
    std::optional<Fault> release(std::int32_t handle);

private:
    struct Slot {
        std::int32_t address = 0;
        std::int32_t bytes = 0;
        bool live = false;
    };
    std::vector<Slot> slots_;             // slot h - 1 for handle h
    std::deque<std::int32_t> freeSlots_;  // in the order they were freed
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> freeBlocks_;  // by size
    std::int32_t next_;
    std::int32_t end_;
};

}  // namespace vm
