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
// found through a second, private index (a hash of the whole name over 4096 entries, each
// holding a slot number, 16 bits of that hash, and the name's place, length and keyword code,
// so that a name is compared only when hash and length agree and its slot need not be read);
// the probe only decides the slot of a new name. Slot numbers are exactly those of the probe.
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
        if (const std::uint64_t known = findPadded(text, length))
            return {slotOf(known), Status::found};
        return enterNew({text, length});
    }
    // Only finds: the index entry of the name (at most maxNameLength characters, padded as
    // for enterPadded) when the table holds it, else 0. slotOf and keywordOf read the entry.
    // Inline only for the usual case: a name of at most 8 characters, found at its first
    // index entry with the same spelling.
    std::uint64_t findPadded(const char* text, std::size_t length) const {
        if (length > 8) return findAny(text, length);
        const std::uint64_t tail = load(text) & tailMask[length];
        const std::uint32_t h = mix(length * hashStart, tail);
        const std::size_t at = h & (indexSize - 1);
        const std::uint64_t e = index_[at];
        if ((e & keyMask) == entryKey(h, length) &&
            (load(pool_.data() + entryPosition(e)) & tailMask[length]) == tail)
            return e;
        return findAny(text, length);
    }
    static std::uint16_t slotOf(std::uint64_t entry) {
        return static_cast<std::uint16_t>((entry & 0xFFFF) - 1);
    }
    static std::uint8_t keywordOf(std::uint64_t entry) {
        return static_cast<std::uint8_t>(entry >> 40);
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
    // A power of two, well above slotCount, so that a name is mostly at its first entry.
    static constexpr std::size_t indexSize = 4096;

    // An index entry: slot + 1 (bits 0-15, 0 = free entry), the name's position in the pool
    // (16-31), its length (32-39), its keyword code (40-47) and 16 bits of its hash (48-63),
    // so that a name is found, and compared, without reading its slot.
    static constexpr std::uint64_t keyMask = 0xFFFF00FF00000000u;  // hash bits and length
    static std::uint64_t entryKey(std::uint32_t h, std::size_t length) {
        return std::uint64_t{h >> 16} << 48 | std::uint64_t{length} << 32;
    }

    static std::size_t entryPosition(std::uint64_t entry) { return (entry >> 16) & 0xFFFF; }

    // The name read 8 bytes at a time; of the last 1-8 bytes only the name's own are kept.
    static std::uint64_t load(const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static constexpr std::uint64_t tailMask[9] = {0,
                                                  0xFF,
                                                  0xFFFF,
                                                  0xFFFFFF,
                                                  0xFFFFFFFF,
                                                  0xFFFFFFFFFF,
                                                  0xFFFFFFFFFFFF,
                                                  0xFFFFFFFFFFFFFF,
                                                  0xFFFFFFFFFFFFFFFF};
    // The hash: every character's bit 5 set so that names equal without regard to case hash
    // alike (other characters may collide: the comparison decides), 8 at a time, mixed by
    // multiplication, starting from length * hashStart.
    static constexpr std::uint64_t hashStart = 0x9E3779B97F4A7C15u;
    static std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
        h = (h ^ (word | 0x2020202020202020u)) * 0xFF51AFD7ED558CCDu;
        return h ^ (h >> 32);
    }
    // `tail` gets the name's last 8-byte word, bytes past its end cleared.
    static std::uint32_t indexHash(const char* text, std::size_t length, std::uint64_t& tail) {
        std::uint64_t h = length * hashStart;
        std::size_t left = length;
        for (; left > 8; left -= 8, text += 8) h = mix(h, load(text));
        tail = load(text) & tailMask[left];
        return static_cast<std::uint32_t>(mix(h, tail));
    }
    // findPadded for every case.
    std::uint64_t findAny(const char* text, std::size_t length) const;

    // Whether the entry's name (of the same length) is `text`: in the usual case with the same
    // spelling, else without regard to case.
    bool sameName(std::uint64_t entry, const char* text, std::size_t length,
                  std::uint64_t tail) const {
        const char* const stored = pool_.data() + entryPosition(entry);
        const char* s = stored;
        const char* t = text;
        std::size_t left = length;
        for (; left > 8; left -= 8, s += 8, t += 8)
            if (load(s) != load(t)) return sameFolded(stored, {text, length});
        if ((load(s) & tailMask[left]) != tail) return sameFolded(stored, {text, length});
        return true;
    }
    static bool sameFolded(const char* stored, std::string_view text);
    // A name not in the index.
    Lookup enterNew(std::string_view text);

    std::array<Slot, slotCount> slots_{};
    std::array<char, poolSize + readSlack> pool_{};  // the slack is never written
    std::array<std::uint64_t, indexSize> index_{};   // see entryKey; 0 = free
    int usedSlots_ = 0;
    int usedCharacters_ = 0;
};

}  // namespace lexgram
