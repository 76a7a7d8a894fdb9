// The collections' heap and handles (see collections.h).
#include "vm/collections.h"

#include <cstring>

namespace vm {

// Hands out zeroed blocks of the heap range and names each by a slot number plus one, which leaves
// 0 free to mean failure or nil. Allocate prefers a freed block of the same rounded size and
// otherwise advances next_ towards end_. Release goes through resolve first, so a nil or already
// freed handle returns a fault and changes no list.
std::int32_t Collections::allocate(Memory& memory, std::int32_t bytes) {
    bool freshSlot = static_cast<std::int32_t>(slots_.size()) < maxHandle;
    if (!freshSlot && freeSlots_.empty()) return 0;
    // Rounds up to a multiple of 4, with a minimum of 4: 5 bytes give 8 / 4 * 4 = 8, and 0 gives
    // 4.
    std::int32_t size = (bytes < 4 ? 4 : bytes + 3) / 4 * 4;
    auto& blocks = freeBlocks_[size];
    if (blocks.empty() && size > end_ - next_) return 0;

    std::int32_t address;
    if (blocks.empty()) {
        address = next_;
        next_ += size;
    } else {
        address = blocks.back();
        blocks.pop_back();
    }
    std::int32_t slot;
    if (freshSlot) {
        slot = static_cast<std::int32_t>(slots_.size());
        slots_.push_back(Slot{});
    } else {
        slot = freeSlots_.front();
        freeSlots_.pop_front();
    }
    slots_[static_cast<std::size_t>(slot)] = Slot{address, size, true};
    std::memset(memory.bytes() + address, 0, static_cast<std::size_t>(size));
    return slot + 1;
}

std::optional<Fault> Collections::resolve(std::int32_t handle, std::int32_t& address) const {
    if (handle == 0) return Fault::nilPointer;
    if (handle < 0 || handle > static_cast<std::int32_t>(slots_.size())) return Fault::freedPointer;
    const Slot& s = slots_[static_cast<std::size_t>(handle - 1)];
    if (!s.live) return Fault::freedPointer;
    address = s.address;
    return std::nullopt;
}

std::optional<Fault> Collections::release(std::int32_t handle) {
    std::int32_t address;
    if (auto fault = resolve(handle, address)) return fault;
    Slot& s = slots_[static_cast<std::size_t>(handle - 1)];
    // The slot stays in the table marked dead, so resolve can still recognise the old handle.
    s.live = false;
    freeBlocks_[s.bytes].push_back(s.address);
    freeSlots_.push_back(handle - 1);
    return std::nullopt;
}

}  // namespace vm
