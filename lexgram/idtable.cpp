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
    // The index entries carry the keyword codes too.
    for (std::uint64_t& e : index_)
        if (e != 0) e |= std::uint64_t{slots_[slotOf(e)].keyword} << 40;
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

IdentifierTable::Lookup IdentifierTable::enterNew(std::string_view text) {
    // The first empty slot on the name's probe chain. With a prime slot count every step
    // reaches every slot, so one full round finds an empty slot if there is one.
    const int h0 = text.empty() ? 0 : home(static_cast<unsigned char>(text[0]), text.size());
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
            // Its index entry: the first free one from its hash on (the index has more
            // entries than there are slots).
            std::uint64_t tail;
            const std::uint32_t h = indexHash(text.data(), text.size(), tail);
            std::size_t at = h & (indexSize - 1);
            while (index_[at] != 0) at = (at + 1) & (indexSize - 1);
            index_[at] = entryKey(h, text.size()) | std::uint64_t{s.position} << 16 |
                         static_cast<std::uint64_t>(slot + 1);
            return {static_cast<std::uint16_t>(slot), Status::entered};
        }
        slot += step;
        if (slot >= slotCount) slot -= slotCount;
    }
    return {0, Status::tableFull};
}

std::uint64_t IdentifierTable::findAny(const char* text, std::size_t length) const {
    std::uint64_t tail;
    const std::uint32_t h = indexHash(text, length, tail);
    const std::uint64_t key = entryKey(h, length);
    for (std::size_t at = h & (indexSize - 1);; at = (at + 1) & (indexSize - 1)) {
        const std::uint64_t e = index_[at];
        if ((e & keyMask) == key && sameName(e, text, length, tail)) return e;
        if (e == 0) return 0;
    }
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
