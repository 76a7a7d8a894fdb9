// The collections' heap and handles (see collections.h).
#include "vm/collections.h"

#include <cstring>

namespace vm {

namespace {
constexpr std::int32_t maxSlots = (1 << 23) - 1;
}

std::int32_t Collections::allocate(Memory& memory, std::int32_t bytes) {
    std::int32_t size = (bytes < 4 ? 4 : bytes + 3) / 4 * 4;
    std::int32_t address;
    auto& blocks = freeBlocks_[size];
    if (!blocks.empty()) {
        address = blocks.back();
        blocks.pop_back();
    } else {
        if (size > end_ - next_) return 0;
        address = next_;
        next_ += size;
    }
    std::int32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (static_cast<std::int32_t>(slots_.size()) >= maxSlots) {
            blocks.push_back(address);
            return 0;
        }
        slots_.push_back(Slot{});
        slot = static_cast<std::int32_t>(slots_.size() - 1);
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.address = address;
    s.bytes = size;
    s.live = true;
    std::memset(memory.bytes() + address, 0, static_cast<std::size_t>(size));
    return ((slot + 1) << 8) | s.generation;
}

std::optional<Fault> Collections::resolve(std::int32_t handle, std::int32_t& address) const {
    if (handle == 0) return Fault::nilPointer;
    auto slot = static_cast<std::uint32_t>(handle) >> 8;
    if (slot == 0 || slot > slots_.size()) return Fault::freedPointer;
    const Slot& s = slots_[slot - 1];
    if (!s.live || s.generation != (handle & 0xFF)) return Fault::freedPointer;
    address = s.address;
    return std::nullopt;
}

std::optional<Fault> Collections::release(std::int32_t handle) {
    std::int32_t address;
    if (auto fault = resolve(handle, address)) return fault;
    auto slot = (static_cast<std::uint32_t>(handle) >> 8) - 1;
    Slot& s = slots_[slot];
    s.live = false;
    freeBlocks_[s.bytes].push_back(s.address);
    if (s.generation < 255) {
        ++s.generation;
        freeSlots_.push_back(static_cast<std::int32_t>(slot));
    }
    return std::nullopt;
}

}  // namespace vm
