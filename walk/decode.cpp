// The decoding of table programs; see decode.h.
#include "walk/decode.h"

#include <algorithm>
#include <array>

namespace walk::decoding {

namespace {

class Decoder {
public:
    Decoder(std::span<const Word> words, bool recovers, std::span<const Word> frequent,
            Decoded& out)
        : words_(words),
          recovers_(recovers),
          frequent_(frequent),
          cells_(out.cells),
          kinds_(out.kinds),
          rows_(out.rows),
          cellOf_(out.cellOf),
          indexOf_(out.indexOf) {}

    // The offset in bytes of cell number n from the first cell, and its address.
    static std::uint32_t offset(std::size_t n) {
        return static_cast<std::uint32_t>(n * sizeof(Cell));
    }
    std::uintptr_t address(std::size_t n) const {
        return reinterpret_cast<std::uintptr_t>(&cells_[n]);
    }

    // Instructions that only move the program index: the jumps, and Input on a host without
    // recovery.
    bool movesOnly(Word code) const {
        return code == static_cast<Word>(Opcode::JumpBack) ||
               code == static_cast<Word>(Opcode::JumpForward) ||
               (!recovers_ && code == static_cast<Word>(Opcode::Input));
    }
    // The first instruction from index i on that does more than move the program index; in a
    // cycle of jumps, one of its jumps (which then loops as the words would).
    std::size_t resolve(std::size_t i) const {
        for (std::size_t steps = 0; steps < words_.size() && movesOnly(words_[i]); ++steps) {
            const std::size_t k = i + 1;
            switch (static_cast<Opcode>(words_[i])) {
            case Opcode::JumpBack: i = k - words_[k]; break;
            case Opcode::JumpForward: i = k + words_[k]; break;
            default: i = k + 1; break;
            }
        }
        return i;
    }

    // Fills cells_, kinds_ and rows_ from the reachable instructions. Every successor, target
    // and row entry is a reachable instruction, which verify has checked, and resolve only
    // follows reachable jumps: so the cells only lead to cells of checked instructions.
    void run(const std::vector<std::size_t>& instructions) {
        // The accept cells: one for each alternative that an InputChoice can select, which
        // accepts the item and goes on at the alternative. Rows lead to it, so that a choice need
        // not test whether to accept.
        std::vector<bool> accepted(words_.size(), false);
        for (std::size_t i : instructions) {
            if (words_[i] != static_cast<Word>(Opcode::InputChoice)) continue;
            const std::size_t t = i + 1 + words_[i + 1];
            for (std::size_t j = 0; j < words_[t]; ++j) {
                const std::size_t q = t + 2 + 2 * j;
                accepted[resolve(q - words_[q])] = true;
            }
        }
        // The cells in program order, an alternative's accept cell just before its own cell (they
        // run one after the other, so they share a cache line where they can); then the cell
        // that every index which is no instruction maps to.
        constexpr std::size_t none = static_cast<std::size_t>(-1);
        std::vector<std::size_t> acceptAt(words_.size(), none);
        cellOf_.assign(words_.size(), 0);
        std::size_t cellCount = 0;
        for (std::size_t i : instructions) {
            if (accepted[i]) acceptAt[i] = cellCount++;
            cellOf_[i] = static_cast<std::uint32_t>(cellCount++);
        }
        const std::size_t unreached = cellCount++;
        std::vector<bool> isInstruction(words_.size(), false);
        for (std::size_t i : instructions) isInstruction[i] = true;
        for (std::size_t i = 0; i < words_.size(); ++i)
            if (!isInstruction[i]) cellOf_[i] = static_cast<std::uint32_t>(unreached);
        cells_.assign(cellCount, Cell{});
        kinds_.assign(cellCount, unreachedKind);
        indexOf_.assign(cellCount, 0);
        rows_.clear();
        for (std::size_t i : instructions) indexOf_[cellOf_[i]] = static_cast<std::uint32_t>(i);
        for (std::size_t to = 0; to < words_.size(); ++to) {
            if (acceptAt[to] == none) continue;
            cells_[acceptAt[to]].link = address(cellOf_[to]);
            kinds_[acceptAt[to]] = acceptKind;
            indexOf_[acceptAt[to]] = static_cast<std::uint32_t>(to);
        }
        auto cell = [&](std::size_t i) { return address(cellOf_[resolve(i)]); };
        for (std::size_t i : instructions) {
            const Word code = words_[i];
            Cell& c = cells_[cellOf_[i]];
            std::uint8_t& kind = kinds_[cellOf_[i]];
            const std::size_t k = i + 1;  // the operand, if any
            if (hasOperand(code)) c.arg = words_[k];
            c.aux = static_cast<std::uint32_t>(hasOperand(code) ? k + 1 : k);
            if (code >= firstSemantic) {
                const std::size_t n = frequentIndex(code);
                kind =
                    static_cast<std::uint8_t>(n < frequent_.size() ? std::size_t{semantic0Kind} + n
                                                                   : std::size_t{semanticKind});
                c.arg = code;
                c.link = cell(k);
                continue;
            }
            switch (static_cast<Opcode>(code)) {
            case Opcode::Call:
                kind = callKind;
                c.arg = offset(cellOf_[resolve(words_[k])]) - offset(cellOf_[i]);
                c.link = cell(k + 1);
                break;
            case Opcode::Return: kind = returnKind; break;
            case Opcode::EndChoiceRule:
            case Opcode::EndChoice:
                kind = markerKind;
                c.arg = code;
                c.link = cell(k);
                break;
            case Opcode::JumpBack:
            case Opcode::JumpForward:
                kind = jumpKind;
                c.link = cell(i);
                break;
            case Opcode::Input:
                kind = recovers_ ? inputKind : jumpKind;
                c.link = cell(k + 1);
                break;
            case Opcode::InputAny:
                kind = inputAnyKind;
                c.link = cell(k);
                break;
            case Opcode::InputChoice:
            case Opcode::Choice: {
                const bool input = code == static_cast<Word>(Opcode::InputChoice);
                c.link = rows_.size();  // its row's position, until the rows are complete
                if (buildShortRow(k, input, c, acceptAt)) {
                    kind = input ? inputChoiceSmallKind : choiceSmallKind;
                    break;
                }
                const bool wide = buildRow(k, input, c, acceptAt);
                kind = input ? (wide ? inputChoiceWideKind : inputChoiceKind)
                             : (wide ? choiceWideKind : choiceKind);
                break;
            }
            case Opcode::Emit:
                kind = emitKind;
                c.link = cell(k + 1);
                break;
            case Opcode::Error:
                kind = errorKind;
                c.link = cell(k + 1);
                break;
            case Opcode::SetParameter:
                kind = setParameterKind;
                c.link = cell(k + 1);
                break;
            case Opcode::SetResult:
                kind = setResultKind;
                c.link = cell(k + 1);
                break;
            }
        }
        // The pairs, from the kinds of the single instructions.
        const std::vector<std::uint8_t> single = kinds_;
        for (std::size_t i : instructions) {
            const std::size_t n = cellOf_[i];
            std::size_t first = firstCount;
            std::uintptr_t to = cells_[n].link - address(0);
            switch (single[n]) {
            case setParameterKind: first = setParameterFirst; break;
            case setResultKind: first = setResultFirst; break;
            case callKind:
                first = callFirst;
                to = offset(n) + cells_[n].arg;
                break;
            default: break;
            }
            if (first < firstCount)
                kinds_[n] = static_cast<std::uint8_t>(pairBase + first * singleKinds +
                                                      single[to / sizeof(Cell)]);
        }
        // The rows are complete: now they stay where they are.
        for (std::size_t i : instructions) {
            const Word code = words_[i];
            Cell& c = cells_[cellOf_[i]];
            if (code == static_cast<Word>(Opcode::InputChoice) ||
                code == static_cast<Word>(Opcode::Choice))
                c.link = reinterpret_cast<std::uintptr_t>(rows_.data() + c.link);
        }
    }

    // The row entry for key at the choice whose operand is at k: the cell of the selected path,
    // jumps followed; for an alternative of an InputChoice, its accept cell.
    std::uintptr_t entry(std::size_t k, Word key, bool input,
                         const std::vector<std::size_t>& acceptAt) const {
        const std::uint32_t s = scan(words_, k, key);
        const std::size_t to = resolve(s & targetMask);
        return address(input && (s & matchedBit) ? acceptAt[to] : cellOf_[to]);
    }
    // Appends the row of the choice whose operand is at k to rows_: an entry for every key from
    // the lowest value of its table to the highest (or the last below keyLimit), then one for the
    // default path, which every other key takes. True when the table holds a value of keyLimit
    // or more: larger keys must then be looked up by scanning.
    bool buildRow(std::size_t k, bool input, Cell& c, const std::vector<std::size_t>& acceptAt) {
        const std::size_t t = k + words_[k];
        const std::size_t n = words_[t];
        std::size_t low = keyLimit;
        std::size_t top = 0;
        for (std::size_t j = 0; j < n; ++j) {
            low = std::min<std::size_t>(low, words_[t + 1 + 2 * j]);
            top = std::max<std::size_t>(top, words_[t + 1 + 2 * j]);
        }
        const bool wide = top >= keyLimit;
        const std::size_t end = wide ? keyLimit : top + 1;
        low = std::min(low, end);
        c.aux = static_cast<std::uint32_t>(low);
        c.arg = static_cast<std::uint32_t>(end - low);
        for (std::size_t key = low; key < end; ++key)
            rows_.push_back(entry(k, static_cast<Word>(key), input, acceptAt));
        rows_.push_back(address(cellOf_[resolve(t + 1 + 2 * n)]));
        return wide;
    }

    // A choice whose table holds one or two distinct values: its row holds the cell for each
    // value, then the default path's, and the handler compares the key with the values (arg: how
    // many, aux: the first, and the second shifted by 16). The cell it goes on at is then read
    // without waiting for the key, where the compare is predicted. False (and nothing appended)
    // for a larger table.
    bool buildShortRow(std::size_t k, bool input, Cell& c,
                       const std::vector<std::size_t>& acceptAt) {
        const std::size_t t = k + words_[k];
        const std::size_t n = words_[t];
        std::array<Word, 2> values{};
        std::size_t count = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const Word v = words_[t + 1 + 2 * j];
            if (std::find(values.begin(), values.begin() + count, v) != values.begin() + count)
                continue;
            if (count == values.size()) return false;
            values[count++] = v;
        }
        if (count == 0) return false;
        c.arg = static_cast<std::uint32_t>(count);
        c.aux = static_cast<std::uint32_t>(values[0]) | static_cast<std::uint32_t>(values[1]) << 16;
        for (std::size_t j = 0; j < count; ++j)
            rows_.push_back(entry(k, values[j], input, acceptAt));
        rows_.push_back(address(cellOf_[resolve(t + 1 + 2 * n)]));
        return true;
    }

    // The position of op among the frequent operations, or their count.
    std::size_t frequentIndex(Word op) const {
        std::size_t n = 0;
        while (n < frequent_.size() && frequent_[n] != op) ++n;
        return n;
    }

    std::span<const Word> words_;
    bool recovers_;
    std::span<const Word> frequent_;
    std::vector<Cell>& cells_;
    std::vector<std::uint8_t>& kinds_;
    std::vector<std::uintptr_t>& rows_;
    std::vector<std::uint32_t>& cellOf_;
    std::vector<std::uint32_t>& indexOf_;
};

}  // namespace

void decode(std::span<const Word> words, const std::vector<std::size_t>& instructions,
            bool recovers, std::span<const Word> frequent, Decoded& out) {
    Decoder(words, recovers, frequent, out).run(instructions);
}

std::size_t followJumps(std::span<const Word> words, std::size_t i, bool recovers) {
    const Decoded none;
    return Decoder(words, recovers, {}, const_cast<Decoded&>(none)).resolve(i);
}

}  // namespace walk::decoding
