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
// found through a second, private index (a hash of the whole name over 2048 entries, each a
// slot number and 16 bits of that hash, so that a name is compared only when they agree); the
// probe only decides the slot of a new name. Slot numbers are exactly those of the probe.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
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
    // The same for the `length` characters at `text`, where the `readSlack` bytes after them
    // may be read too (the scanner's token text has room for that).
    static constexpr std::size_t readSlack = 8;
    Lookup enterPadded(const char* text, std::size_t length) {
        if (length > maxNameLength) length = maxNameLength;
        const std::uint32_t h = indexHash(text, length);
        std::size_t at = h & (indexSize - 1);
        for (std::uint32_t e; (e = index_[at]) != 0; at = (at + 1) & (indexSize - 1)) {
            if ((e >> 16) != (h >> 16)) continue;
            const std::uint16_t slot = static_cast<std::uint16_t>((e & 0xFFFF) - 1);
            if (sameName(slots_[slot], text, length)) return {slot, Status::found};
        }
        return enterNew({text, length}, at, h);
    }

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

    // The name read 8 bytes at a time (bytes past its end cleared), every character's bit 5
    // set so that names equal without regard to case hash alike (other characters may
    // collide: the comparison decides), mixed by multiplication.
    static std::uint64_t chunk(const char* p, std::size_t left) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        if (left < 8) v &= (std::uint64_t{1} << (8 * left)) - 1;
        return v;
    }
    static std::uint32_t indexHash(const char* text, std::size_t length) {
        std::uint64_t h = length * 0x9E3779B97F4A7C15u;
        for (std::size_t i = 0; i < length; i += 8) {
            h = (h ^ (chunk(text + i, length - i) | 0x2020202020202020u)) * 0xFF51AFD7ED558CCDu;
            h ^= h >> 32;
        }
        return static_cast<std::uint32_t>(h);
    }

    bool sameName(const Slot& slot, const char* text, std::size_t length) const {
        if (slot.length != length) return false;
        const char* stored = pool_.data() + slot.position;
        for (std::size_t i = 0; i < length; i += 8) {  // the usual case: the same spelling
            if (chunk(stored + i, length - i) != chunk(text + i, length - i))
                return sameFolded(stored, {text, length});
        }
        return true;
    }
    static bool sameFolded(const char* stored, std::string_view text);
    // A name not in the index: `at` is the free index entry its search ended at, h its hash.
    Lookup enterNew(std::string_view text, std::size_t at, std::uint32_t h);

    std::array<Slot, slotCount> slots_{};
    std::array<char, poolSize + readSlack> pool_{};  // the slack is never written
    std::array<std::uint32_t, indexSize> index_{};  // hash >> 16 << 16 | slot + 1; 0 = free
    int usedSlots_ = 0;
    int usedCharacters_ = 0;
};

}  // namespace lexgram
