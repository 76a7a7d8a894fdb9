// The decoding of a table program for the fast machine (walk/machine.h): every reachable
// instruction becomes a cell that says which handler of the machine's loop runs it, which cell
// runs next and what its operand is, so that the loop does not read the words. What the words
// leave to the loop is settled here:
//   - the cells are packed, one per reachable instruction in program order (operand words and
//     unreachable words have none), so that the part of a program that runs often takes few
//     cache lines;
//   - jumps are followed: a successor, a call's target and return point, a choice's targets are
//     the first instruction on the way that is not a jump (followJumps), so JumpBack and
//     JumpForward only run where the machine resumes at one (a cycle of jumps still loops);
//   - a choice has a row: the selected cell for every key up to the highest value of its table
//     (larger keys share the default path's entry), so a choice is one load. A choice of one or
//     two distinct values compares the key with them instead (see buildShortRow). An
//     alternative of an InputChoice is reached through an accept cell of its own, placed just
//     before the alternative's cell, which accepts the item and goes on at the alternative;
//   - SetParameter, SetResult and Call go straight to their successor's handler by a direct
//     jump (see First);
//   - each of the host's frequent operations has a kind (and so a handler) of its own;
//   - each cell holds the index after its instruction, where the program index stands if the
//     run leaves in it; the rare paths that need a cell's own index look it up in indexOf.
// The program has passed walk::verify: every successor, target and row entry is a reachable
// instruction, and followJumps only follows reachable jumps, so the cells lead only to cells of
// checked instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "walk/program.h"

namespace walk::decoding {

// The decoded form of one reachable instruction: cells_ holds one per reachable instruction
// in program order, each alternative's accept cell just before it, then one cell that no
// cell leads to (see decode).
struct Cell {
    const void* handler = nullptr;  // the label in run() that executes the instruction
    // The address of the cell that runs after this instruction when it goes on in sequence
    // (for a Call: its return point; for a jump: its target; for an accept cell: its
    // alternative). For a choice: the address of its row (see buildRow).
    std::uintptr_t link = 0;
    // The operand word (an Emit's value, an Input's expected value, ...); a semantic
    // operation's or marker's code; for a Call, the distance in bytes from this cell to the
    // rule's cell; for a choice, the number of keys its row maps.
    std::uint32_t arg = 0;
    // For a choice: the first key its row maps. For every other instruction: the index after
    // it, where the program index stands when the run leaves in it.
    std::uint32_t aux = 0;
};
static_assert(sizeof(Cell) == 24);
// What each cell runs, until the machine's run() turns it into a handler address (see handlers
// in walk/machine.h).
enum Kind : std::uint8_t {
    callKind,
    returnKind,
    markerKind,
    jumpKind,
    inputKind,
    inputAnyKind,
    inputChoiceKind,
    inputChoiceWideKind,
    emitKind,
    errorKind,
    choiceKind,
    choiceWideKind,
    inputChoiceSmallKind,
    choiceSmallKind,
    setParameterKind,
    setResultKind,
    semanticKind,
    semantic0Kind,
    semantic1Kind,
    semantic2Kind,
    semantic3Kind,
    semantic4Kind,
    semantic5Kind,
    acceptKind,
    unreachedKind,
    singleKinds
};
// Pairs: a SetParameter, SetResult or Call whose successor (for a Call: the rule's first
// instruction) is of kind `second` has kind pairBase + first * singleKinds + second, first
// numbered as here. Its handler runs the instruction and then goes straight to the
// successor's handler, by a direct jump: one indirect jump less, for the branch predictor.
// Other instructions are no first ones: their host calls, inlined once more per pair, would
// make the loop too large for the compiler to inline them at all.
enum First : std::uint8_t { setParameterFirst, setResultFirst, callFirst, firstCount };
inline constexpr std::size_t pairBase = singleKinds;
inline constexpr std::size_t kindCount =
    pairBase + std::size_t{firstCount} * std::size_t{singleKinds};

// Scan results: the target index, with matchedBit set when a pair selected it.
inline constexpr std::uint32_t matchedBit = 0x80000000u;
inline constexpr std::uint32_t targetMask = 0x7FFFFFFFu;
// A row maps the keys up to the highest value of its table, and at most keys below this; a
// choice with a value this large or larger scans its table for such keys.
inline constexpr std::size_t keyLimit = 128;
// Frequent operations: at most this many, each with a kind of its own (semantic0Kind + n).
inline constexpr std::size_t maxFrequent = 6;

// The decoded program. Built once, read-only while the machine runs (but for the handler
// addresses, which the machine fills in on its first run).
struct Decoded {
    std::vector<Cell> cells;
    std::vector<std::uint8_t> kinds;
    std::vector<std::uintptr_t> rows;    // the choices' rows: cell addresses
    std::vector<std::uint32_t> cellOf;   // per program index: its cell number
    std::vector<std::uint32_t> indexOf;  // per cell: its program index, for the rare paths
};

// Decodes the reachable instructions (walk::verify's list) of words into `out`. `recovers`: the
// host has Input with syntax-error handling (without, Input only moves on). `frequent`: the
// host's frequent operations, at most maxFrequent.
void decode(std::span<const Word> words, const std::vector<std::size_t>& instructions,
            bool recovers, std::span<const Word> frequent, Decoded& out);

// The first instruction from index i on that does more than move the program index (a jump,
// or an Input when the host does not recover); in a cycle of jumps, one of its jumps.
std::size_t followJumps(std::span<const Word> words, std::size_t i, bool recovers);

// Choice selection by scanning the table, with the operand at index k: the alternative of the
// first pair whose value equals key (with matchedBit), or the default path.
inline std::uint32_t scan(std::span<const Word> words, std::size_t k, Word key) {
    const std::size_t t = k + words[k];
    std::size_t n = words[t];
    std::size_t i = t + 1;
    for (; n > 0; --n, i += 2) {
        if (words[i] == key) return static_cast<std::uint32_t>((i + 1) - words[i + 1]) | matchedBit;
    }
    return static_cast<std::uint32_t>(i);
}

}  // namespace walk::decoding
