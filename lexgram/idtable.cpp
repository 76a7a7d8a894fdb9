// The identifier table: lookup-or-enter, keyword entry at start, the identifier table file.
#include "lexgram/idtable.h"

#include <cstring>

#include "lexgram/charclass.h"
#include "lexgram/tokens.h"

namespace lexgram {

IdentifierTable::IdentifierTable() {
    std::uint8_t code = tokens::firstKeyword;
    for (std::string_view keyword : tokens::keywordSpellings) {
        Lookup found = enter(keyword);
        slots_[found.slot].keyword = code++;
    }
}

int IdentifierTable::home(unsigned char first, std::size_t length) {
    return static_cast<int>((lowerCase(first) * 8u + length) % hashModulus);
}

bool IdentifierTable::sameName(const Slot& slot, std::string_view text) const {
    if (slot.length != text.size()) return false;
    if (text.empty()) return true;
    const char* stored = pool_.data() + slot.position;
    if (std::memcmp(stored, text.data(), text.size()) == 0) return true;  // the usual case
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lowerCase(static_cast<unsigned char>(stored[i])) !=
            lowerCase(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::size_t IdentifierTable::indexHash(std::string_view text) {
    std::uint32_t h = 2166136261u;  // FNV-1a over the lower-case name
    for (char c : text) h = (h ^ lowerCase(static_cast<unsigned char>(c))) * 16777619u;
    return h;
}

IdentifierTable::Lookup IdentifierTable::enter(std::string_view text) {
    if (text.size() > maxNameLength) text = text.substr(0, maxNameLength);

    // A known name: through the index.
    std::size_t at = indexHash(text) & (indexSize - 1);
    for (; index_[at] != 0; at = (at + 1) & (indexSize - 1)) {
        const std::uint16_t slot = static_cast<std::uint16_t>(index_[at] - 1);
        if (sameName(slots_[slot], text)) return {slot, Status::found};
    }

    // A new name: the first empty slot on its probe chain. With a prime slot count every step
    // reaches every slot, so one full round finds an empty slot if there is one.
    const int h = text.empty() ? 0 : home(static_cast<unsigned char>(text[0]), text.size());
    const int step = h == 0 ? 1 : h;
    int slot = h;
    for (int probes = 0; probes < slotCount; ++probes) {
        Slot& s = slots_[slot];
        if (s.length == 0) {
            if (usedCharacters_ + static_cast<int>(text.size()) > poolSize)
                return {static_cast<std::uint16_t>(slot), Status::poolFull};
            for (std::size_t i = 0; i < text.size(); ++i)
                pool_[static_cast<std::size_t>(usedCharacters_) + i] = text[i];
            s.position = static_cast<std::uint16_t>(usedCharacters_);
            s.length = static_cast<std::uint8_t>(text.size());
            usedCharacters_ += static_cast<int>(text.size());
            ++usedSlots_;
            index_[at] = static_cast<std::uint16_t>(slot + 1);
            return {static_cast<std::uint16_t>(slot), Status::entered};
        }
        slot += step;
        if (slot >= slotCount) slot -= slotCount;
    }
    return {0, Status::tableFull};
}

std::string_view IdentifierTable::name(std::uint16_t slot) const {
    if (slot >= slotCount) return {};
    const Slot& s = slots_[slot];
    return {pool_.data() + s.position, s.length};
}

void IdentifierTable::write(iopkg::IoPackage& io, int file) const {
    for (std::uint16_t slot = 0; slot < slotCount; ++slot) {
        io.putString(file, name(slot));
        io.putChar(file, '\n');
    }
}

}  // namespace lexgram
