// The identifier table: lookup-or-enter, keyword entry at start, the identifier table file.
#include "lexgram/idtable.h"

#include <algorithm>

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

IdentifierTable::Lookup IdentifierTable::enter(std::string_view text) {
    std::array<char, maxNameLength + readSlack> padded{};
    if (text.size() > maxNameLength) text = text.substr(0, maxNameLength);
    std::copy(text.begin(), text.end(), padded.begin());
    return enterPadded(padded.data(), text.size());
}

bool IdentifierTable::sameFolded(const char* stored, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lowerCase(static_cast<unsigned char>(stored[i])) !=
            lowerCase(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

IdentifierTable::Lookup IdentifierTable::enterNew(std::string_view text, std::size_t at,
                                                  std::uint32_t h) {
    // The first empty slot on the name's probe chain. With a prime slot count every step
    // reaches every slot, so one full round finds an empty slot if there is one.
    const int h0 =
        text.empty() ? 0 : home(static_cast<unsigned char>(text[0]), text.size());
    const int step = h0 == 0 ? 1 : h0;
    int slot = h0;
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
            index_[at] = (h & 0xFFFF0000u) | static_cast<std::uint32_t>(slot + 1);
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
