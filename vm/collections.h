// The elements of collections, in the heap area of the machine's memory. A pointer holds a
// handle, never an address: its slot in the handle table (from 1) in the high 24 bits and the
// slot's generation in the low 8. Freeing an element moves its slot to the next generation, so
// a pointer kept from before is recognised as freed; a slot whose generations are used up is
// retired, never reused. Freed blocks are reused for elements of the same size.
#pragma once

#include "vm/faults.h"
#include "vm/memory.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vm {

class Collections {
public:
    Collections(std::int32_t heapBase, std::int32_t heapEnd) : next_(heapBase), end_(heapEnd) {}

    // A new zeroed element of n bytes: its handle, or 0 when the heap is full.
    std::int32_t allocate(Memory& memory, std::int32_t bytes);
    // The address of a live element, or the fault of a nil or freed handle.
    std::optional<Fault> resolve(std::int32_t handle, std::int32_t& address) const;
    std::optional<Fault> release(std::int32_t handle);

private:
    struct Slot {
        std::int32_t address = 0;
        std::int32_t bytes = 0;
        std::uint8_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::int32_t> freeSlots_;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> freeBlocks_;  // by size
    std::int32_t next_;
    std::int32_t end_;
};

}  // namespace vm
