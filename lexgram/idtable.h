// The identifier table: 1201 slots over a pool of 15000 characters, open-addressed.
// A slot holds the position and length of its name in the pool (length 0 = empty) and a keyword
// code (0 for an ordinary identifier). Names are kept in the spelling of their first occurrence
// and compared without regard to case. The 75 keywords are entered at construction, in
// alphabetical order, with codes 4..78. Slot numbers never change once given.
//
// Hash and probe: home slot h = (lower-case code of the first character * 8 + length) mod 1023;
// the probe steps by h (by 1 when h is 0, so that it always advances) modulo 1201. Because 1201
// is prime, every step from 1 to 1200 visits every slot, so a search ends at an empty slot or
// after one full round.
// That hash puts all names of one first letter and length on one probe chain, so a name is
// found through a second, private index (a hash of the whole folded name over 2048 entries,
// each a slot number); the probe only decides the slot of a new name. Slot numbers are exactly
// those of the probe.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "iopkg/iopkg.h"

namespace lexgram {

class IdentifierTable {
public:
    static constexpr int slotCount = 1201;
    static constexpr int poolSize = 15000;
    static constexpr int hashModulus = 1023;
    static constexpr int maxNameLength = 127;

    struct Slot {
        std::uint16_t position = 0;  // of the name in the pool
        std::uint8_t length = 0;     // 0: empty
        std::uint8_t keyword = 0;    // keyword code, 0 for an ordinary identifier
    };

    enum class Status : std::uint8_t {
        found,      // the name was there already
        entered,    // the name is new and now stored
        tableFull,  // no slot is left for a new name: slot 0 is given (known names are still
                    // found when every slot is used)
        poolFull,   // the pool has no room for the name: the empty slot is given unfilled
    };

    struct Lookup {
        std::uint16_t slot;
        Status status;
    };

    IdentifierTable();

    // Finds `text` (1..127 characters) or enters it when new.
    Lookup enter(std::string_view text);

    std::uint8_t keywordCode(std::uint16_t slot) const { return slots_[slot].keyword; }
    std::string_view name(std::uint16_t slot) const;
    int usedSlots() const { return usedSlots_; }
    int usedCharacters() const { return usedCharacters_; }

    // Home slot of a name of this first character and length (the probe step as well).
    static int home(unsigned char first, std::size_t length);

    // Writes the identifier table file to the open text file `file`: 1201 lines, line k holding
    // slot k's name or nothing, every line ending in a line end.
    void write(iopkg::IoPackage& io, int file) const;

private:
    static constexpr std::size_t indexSize = 2048;  // power of two above slotCount
    static std::size_t indexHash(std::string_view text);

    bool sameName(const Slot& slot, std::string_view text) const;

    std::array<Slot, slotCount> slots_{};
    std::array<char, poolSize> pool_{};
    std::array<std::uint16_t, indexSize> index_{};  // slot + 1, 0 = free
    int usedSlots_ = 0;
    int usedCharacters_ = 0;
};

}  // namespace lexgram
