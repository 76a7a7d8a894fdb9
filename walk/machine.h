// The table machine: one interpreter over a table program, shared by every instance (scanners
// and parsers). An instance is the interpreter bound to a host object, whose members give the
// instance its items, its output, its diagnostics and its semantic operations. The host is a
// template parameter, so its members are inlined into the loop.
//
// Host requirements (H is the host type, h an H&):
//   static constexpr std::size_t stackCapacity;   // 10 for a scanner, 127 for a parser
//   static constexpr bool recovers;               // true: parser instance with Input and
//                                                 // syntax-error handling (see below)
//   Word h.current();         // key of the current item: character class or token code.
//                             // Called at every Input, InputAny, InputChoice and resync test,
//                             // so a host may pass items it hides from the grammar there.
//   void h.accept();          // step to the next item
//   Flow h.emit(Word value);  // Emit; a scanner returns Flow::Suspend
//   Flow h.report(Word code); // Error instruction, and the machine's own parser diagnostics
//   Flow h.semantic(Word op, Registers& r);  // op 14-255; reads r.parameter, may set r.result
//   Flow h.overflow();        // Call with a full stack; the call is not made
//   Flow h.marker(Word opcode, std::size_t index);  // EndChoice or EndChoiceRule reached
// optionally:
//   static constexpr std::array<Word, N> frequentOperations;  // at most 6 distinct ops 14-255
//                             // that run often: each gets a handler of its own (see run())
// and when recovers is true:
//   static constexpr Recovery codes;  // ";", line start, end of file, diagnostic codes, ...
//   void h.setCurrent(Word token);    // make token the current token (error token, saved one)
//   bool h.lineBreak(); void h.clearLineBreak();
//   void h.placeholder(Word kind);    // last accepted := placeholder of that kind, text "?"
//
// Flow::Go continues with the next instruction; Flow::Suspend makes run() return
// Outcome::Suspended with the machine ready to resume after the instruction; Flow::Stop ends the
// run (Outcome::Stopped) for good. A host without recovery treats Input as no operation.
//
// The constructor checks the program once with walk::verify (and refuses programs longer than
// 65536 words or with an instruction code above 255), then decodes every reachable instruction
// into a cell (see Cell and decode): the handler to run, a pointer to the cell that runs next,
// the operand. The cells are packed, one per reachable instruction in program order (operand
// words and unreachable words have none), so that the part of a program that runs often takes
// few cache lines. The loop runs on the cells: a dispatch is `ip = ip->link; goto
// *ip->handler`. What the words leave to the loop is settled at construction:
//   - jumps are followed: a successor, a call's target and return point, a choice's targets
//     are the first instruction on the way that is not a jump, so JumpBack and JumpForward
//     only run where the machine resumes at one (a cycle of jumps still loops);
//   - a choice has a row: the selected cell for every key up to the highest value of its table
//     (larger keys share the default path's entry), so a choice is one load. A choice of one
//     or two distinct values compares the key with them instead (see buildShortRow). An
//     alternative of an InputChoice is reached through an accept cell of its own, placed just
//     before the alternative's cell, which accepts the item and goes on at the alternative;
//   - SetParameter, SetResult and Call go straight to their successor's handler by a direct
//     jump (see First);
//   - each of the host's frequentOperations has a handler of its own, which calls semantic
//     with the op as a constant (inlined, the host's tests of the op fold away) and ends in a
//     dispatch of its own; the other operations share one handler;
//   - each cell holds the index after its instruction, where the program index stands if the
//     run leaves in it; the rare paths that need a cell's own index look it up in indexOf_.
// The handler addresses are labels of run(), so its first call fills them in. Indexes are
// those of the program: index(), depth(), the marker index and every outcome are as if the
// words were run one by one. The loop does no bounds checks (the cells lead only to cells of
// verified instructions) and never allocates.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "walk/program.h"
#include "walk/verify.h"

namespace walk {

enum class Flow { Go, Suspend, Stop };

enum class Outcome {
    Suspended,  // a host call asked to hand control back; run() resumes there
    Ended,      // Return with an empty stack
    Stopped,    // a host call, or the machine's syntax-error handling, stopped the run
    Fault,      // the program failed walk::verify; nothing was run
};

struct Registers {
    Word parameter = 0;
    Word result = 0;
};

// The parser instance's codes for syntax-error handling.
struct Recovery {
    Word semicolon;         // ";": resynchronisation point, never reported missing
    Word lineStart;         // line-start token: resynchronisation point
    Word endOfFile;         // end-of-file token
    Word placeholderKinds;  // expected values 0 .. placeholderKinds-1 get a placeholder
    Word syntaxError;       // diagnostic "Syntax error at " + the current token
    Word unexpectedEnd;     // diagnostic "Syntax error (unexpected end of file)"
};

// What the interpreter asks of a host; a type that lacks a member fails here, by name.
template <class H>
concept MachineHost = requires(H& h, Word v, std::size_t i, Registers& r) {
    { H::stackCapacity } -> std::convertible_to<std::size_t>;
    { H::recovers } -> std::convertible_to<bool>;
    { h.current() } -> std::convertible_to<Word>;
    h.accept();
    { h.emit(v) } -> std::same_as<Flow>;
    { h.report(v) } -> std::same_as<Flow>;
    { h.semantic(v, r) } -> std::same_as<Flow>;
    { h.overflow() } -> std::same_as<Flow>;
    { h.marker(v, i) } -> std::same_as<Flow>;
}
&&(!H::recovers || requires(H & h, Word v) {
    { H::codes } -> std::convertible_to<Recovery>;
    h.setCurrent(v);
    { h.lineBreak() } -> std::convertible_to<bool>;
    h.clearLineBreak();
    h.placeholder(v);
});

template <class Host>
class Machine {
public:
    // The host may hold its machine as a member: it only has to be complete where the machine is
    // constructed.
    Machine(const Program& program, Host& host) : words_(program.words), host_(host) {
        static_assert(MachineHost<Host>, "the host type lacks a member the machine needs");
        static_assert(Host::stackCapacity > 0 && Host::stackCapacity <= 65535);
        static_assert(frequentValid(), "frequentOperations must be distinct operations 14-255");
        const Verdict verdict = verify(program);
        if (verdict.ok && words_.size() <= maxWords && verdict.highestCode < codeCount) {
            decode(verdict.instructions);
            resume_ = &cells_[cellOf_[0]];
            state_ = State::Unprepared;
        }
    }
    // The cells point at each other: a copy would point into the original.
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Program index 0, empty stack, registers 0, no recovery in progress.
    void reset() {
        pc_ = 0;
        resume_ = cells_.empty() ? nullptr : &cells_[cellOf_[0]];
        depth_ = 0;
        registers_ = {};
        recovering_ = false;
        saved_ = 0;
        if (state_ == State::Finished) state_ = State::Ready;
    }

    // Runs from the saved program index until a host call suspends or stops the run, or the
    // main rule returns. After Ended or Stopped the machine stays finished.
    Outcome run();

    bool finished() const { return state_ == State::Finished; }
    bool recovering() const { return recovering_; }
    std::size_t index() const { return pc_; }
    std::size_t depth() const { return depth_; }
    Registers& registers() { return registers_; }
    const Registers& registers() const { return registers_; }

private:
    // Fault: the program failed the checks, nothing runs. Unprepared: decoded, but the cells do
    // not hold their handler addresses yet (the labels are local to run(), which fills them in
    // on its first call). Ready: runnable. Finished: ended or stopped, until reset().
    enum class State : std::uint8_t { Fault, Unprepared, Ready, Finished };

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
    // What each cell runs, until run() turns it into a handler address (see handlers in run()).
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
    static constexpr std::size_t pairBase = singleKinds;
    static constexpr std::size_t kindCount =
        pairBase + std::size_t{firstCount} * std::size_t{singleKinds};

    // Scan results: the target index, with matchedBit set when a pair selected it.
    static constexpr std::uint32_t matchedBit = 0x80000000u;
    static constexpr std::uint32_t targetMask = 0x7FFFFFFFu;
    // The longest program: every index fits a word (Call operands are absolute words too).
    static constexpr std::size_t maxWords = 65536;
    // A row maps the keys up to the highest value of its table, and at most keys below this;
    // a choice with a value this large or larger scans its table for such keys.
    static constexpr std::size_t keyLimit = 128;
    // Instructions 0-13, then semantic operations up to 255.
    static constexpr std::size_t codeCount = 256;

    // The host's frequent semantic operations: frequent[n] runs in the handler of kind
    // semantic0Kind + n, for n below frequentCount (the other kinds are not used). A few only:
    // each handler holds that op's host code once more.
    static constexpr std::size_t maxFrequent = 6;
    static constexpr std::size_t frequentCount = [] {
        if constexpr (requires { Host::frequentOperations; })
            return Host::frequentOperations.size();
        else
            return std::size_t{0};
    }();
    static_assert(frequentCount <= maxFrequent, "more frequentOperations than handlers for them");
    static constexpr std::array<Word, maxFrequent> frequent = [] {
        std::array<Word, maxFrequent> ops{};
        if constexpr (frequentCount > 0)
            for (std::size_t n = 0; n < frequentCount; ++n) ops[n] = Host::frequentOperations[n];
        return ops;
    }();
    // The position of op in frequent, or frequentCount.
    static constexpr std::size_t frequentIndex(Word op) {
        std::size_t n = 0;
        while (n < frequentCount && frequent[n] != op) ++n;
        return n;
    }
    // Every frequent op is a semantic operation and appears once.
    static constexpr bool frequentValid() {
        for (std::size_t n = 0; n < frequentCount; ++n) {
            const Word op = frequent[n];
            if (op < firstSemantic || op >= codeCount || frequentIndex(op) != n) return false;
        }
        return true;
    }

    // The offset in bytes of cell number n from the first cell, and its address.
    static std::uint32_t offset(std::size_t n) {
        return static_cast<std::uint32_t>(n * sizeof(Cell));
    }
    std::uintptr_t address(std::size_t n) const {
        return reinterpret_cast<std::uintptr_t>(&cells_[n]);
    }

    // Instructions that only move the program index: the jumps, and Input on a host without
    // recovery.
    static bool movesOnly(Word code) {
        return code == static_cast<Word>(Opcode::JumpBack) ||
               code == static_cast<Word>(Opcode::JumpForward) ||
               (!Host::recovers && code == static_cast<Word>(Opcode::Input));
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
    void decode(const std::vector<std::size_t>& instructions) {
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
                kind = static_cast<std::uint8_t>(n < frequentCount ? std::size_t{semantic0Kind} + n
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
                kind = Host::recovers ? inputKind : jumpKind;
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

    // Choice selection by scanning the table, with the operand at index k: the alternative of the
    // first pair whose value equals key, or the default path. The rows are built with it.
    std::uint32_t scan(std::size_t k, Word key) const {
        const std::size_t t = k + words_[k];
        std::size_t n = words_[t];
        std::size_t i = t + 1;
        for (; n > 0; --n, i += 2) {
            if (words_[i] == key)
                return static_cast<std::uint32_t>((i + 1) - words_[i + 1]) | matchedBit;
        }
        return static_cast<std::uint32_t>(i);
    }
    // The row entry for key at the choice whose operand is at k: the cell of the selected path,
    // jumps followed; for an alternative of an InputChoice, its accept cell.
    std::uintptr_t entry(std::size_t k, Word key, bool input,
                         const std::vector<std::size_t>& acceptAt) const {
        const std::uint32_t s = scan(k, key);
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

    // The host call of frequent op n. The host's semantic, called from several handlers, would
    // be too large for the compiler to inline at each (it judges the size before the op is
    // known), and a call would be slower than the tests it saves. So the calls are made here,
    // where flatten inlines the host's code whole; with the op a constant only its own code is
    // left, small enough to be inlined into run(). Host code the compiler does not see here
    // (other translation units) stays a call.
    template <std::size_t n>
    [[gnu::flatten]] Flow frequentSemantic() {
        return host_.semantic(frequent[n], registers_);
    }

    // Input of expected value e that did not match; false when the run must stop.
    bool syntaxError(Word e);

    std::span<const Word> words_;
    Host& host_;
    std::size_t pc_ = 0;            // index(): where the program index stands after a run
    const Cell* resume_ = nullptr;  // the cell run() starts at: pc_'s, with jumps followed
    std::size_t depth_ = 0;
    std::array<const Cell*, Host::stackCapacity> stack_{};  // return points
    Registers registers_;
    bool recovering_ = false;
    Word saved_ = 0;
    State state_ = State::Fault;
    // The decoded program (see decode). Built at construction (the handler addresses on the
    // first run), read-only while running.
    std::vector<Cell> cells_;
    std::vector<std::uint8_t> kinds_;
    std::vector<std::uintptr_t> rows_;    // the choices' rows: cell addresses
    std::vector<std::uint32_t> cellOf_;   // per program index: its cell number
    std::vector<std::uint32_t> indexOf_;  // per cell: its program index, for the rare paths
};

template <class Host>
bool Machine<Host>::syntaxError(Word e) {
    constexpr Recovery c = Host::codes;
    if (recovering_) {
        if (e == c.semicolon || e == c.lineStart) {
            host_.setCurrent(saved_);
            host_.clearLineBreak();
            for (Word t = host_.current();
                 t != c.semicolon && t != c.endOfFile && !host_.lineBreak(); t = host_.current()) {
                host_.accept();
            }
            recovering_ = false;
        }
    } else if (e != c.semicolon && e != c.lineStart) {
        Word t = host_.current();
        if (t == c.endOfFile) {
            host_.report(c.unexpectedEnd);
            return false;
        }
        Flow f = host_.report(c.syntaxError);
        saved_ = t;
        recovering_ = true;
        host_.setCurrent(errorToken);
        if (f == Flow::Stop) return false;
    }
    if (e < c.placeholderKinds) host_.placeholder(e);
    return true;
}

// Threaded dispatch: every handler ends by jumping through the handler address of the next
// cell, so each handler has its own, well-predicted jump.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
template <class Host>
#if defined(__GNUC__) && !defined(__clang__)
// Keeps the dispatch at the end of every handler its own jump: merged into one shared jump,
// they would share one prediction.
__attribute__((optimize("no-crossjumping", "no-tree-tail-merge")))
#endif
Outcome
Machine<Host>::run() {
    // The single kinds in the order of Kind, as the second of a pair too.
#define WALK_SECONDS(X, first)                                                                     \
    X(first, call)                                                                                 \
    X(first, ret) X(first, marker) X(first, jump) X(first, input) X(first, inputAny)               \
        X(first, inputChoice) X(first, inputChoiceWide) X(first, emit) X(first, error)             \
            X(first, choice) X(first, choiceWide) X(first, inputChoiceSmall) X(first, choiceSmall) \
                X(first, setParameter) X(first, setResult) X(first, semantic) X(first, semantic0)  \
                    X(first, semantic1) X(first, semantic2) X(first, semantic3)                    \
                        X(first, semantic4) X(first, semantic5) X(first, accept)                   \
                            X(first, unreached)
#define WALK_SINGLE_ADDRESS(first, second) &&second,
#define WALK_PAIR_ADDRESS(first, second) &&first##_##second,
    // Then the pairs, in the order of First.
    static void* const handlers[kindCount] = {
        WALK_SECONDS(WALK_SINGLE_ADDRESS, ) WALK_SECONDS(WALK_PAIR_ADDRESS, pSetParameter)
            WALK_SECONDS(WALK_PAIR_ADDRESS, pSetResult) WALK_SECONDS(WALK_PAIR_ADDRESS, pCall)};
    static_assert(sizeof(handlers) / sizeof(handlers[0]) == kindCount);
#undef WALK_PAIR_ADDRESS
#undef WALK_SINGLE_ADDRESS
    if (state_ != State::Ready) [[unlikely]] {
        if (state_ != State::Unprepared)
            return state_ == State::Fault ? Outcome::Fault : Outcome::Stopped;
        for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i].handler = handlers[kinds_[i]];
        state_ = State::Ready;
    }
    Host& host = host_;
    const Cell* ip = resume_;  // the cell of the instruction being run
    std::size_t after;         // when leaving: the index after that instruction
    Flow f;

    // The index of the instruction being run.
    // The cell's number, the index of its instruction, the index after it.
#define WALK_NUMBER() static_cast<std::size_t>(ip - cells_.data())
#define WALK_INDEX() static_cast<std::size_t>(indexOf_[WALK_NUMBER()])
#define WALK_AFTER() static_cast<std::size_t>(ip->aux)
#define WALK_CELL(a) reinterpret_cast<const Cell*>(a)
#define WALK_CALLED()                                                 \
    reinterpret_cast<const Cell*>(reinterpret_cast<const char*>(ip) + \
                                  static_cast<std::int32_t>(ip->arg))
#define WALK_DISPATCH() goto * ip->handler
#define WALK_GO(cell)    \
    do {                 \
        ip = (cell);     \
        WALK_DISPATCH(); \
    } while (0)
#define WALK_NEXT() WALK_GO(WALK_CELL(ip->link))
    // A host call; an answer other than Go leaves the loop, with the program index after the
    // instruction.
#define WALK_HOST_AFTER(call, index) \
    do {                             \
        f = (call);                  \
        if (f != Flow::Go) {         \
            after = (index);         \
            goto answered;           \
        }                            \
    } while (0)
#define WALK_HOST(call) WALK_HOST_AFTER(call, WALK_AFTER())

    WALK_DISPATCH();
call:
    if (depth_ == Host::stackCapacity) {
        WALK_HOST_AFTER(host.overflow(), WALK_INDEX() + 2);
        WALK_NEXT();
    }
    stack_[depth_++] = WALK_CELL(ip->link);
    WALK_GO(WALK_CALLED());
ret:
    if (depth_ == 0) {
        pc_ = WALK_AFTER();
        state_ = State::Finished;
        return Outcome::Ended;
    }
    WALK_GO(stack_[--depth_]);
marker:  // no operand: its index is the one before the index after it
    WALK_HOST(host.marker(static_cast<Word>(ip->arg), WALK_AFTER() - 1));
    WALK_NEXT();
jump:
    WALK_NEXT();
input:  // only on a host with recovery: without, Input is decoded as a jump
    if constexpr (Host::recovers) {
        const Word e = static_cast<Word>(ip->arg);
        if (host.current() == e) {
            host.accept();
        } else if (!syntaxError(e)) {
            after = WALK_AFTER();
            goto stopped;
        }
    }
    WALK_NEXT();
inputAny:
    if constexpr (Host::recovers) {
        if (host.current() == Host::codes.endOfFile) {
            host.report(Host::codes.unexpectedEnd);
            after = WALK_AFTER();
            goto stopped;
        }
    }
    host.accept();
    WALK_NEXT();
    // A choice: the row entry of the key, counted from the row's first key; every key outside
    // the row (below it too: the subtraction wraps) shares the last entry, the default path's.
    // An alternative of an InputChoice is reached through its accept cell.
#define WALK_ROW(key) WALK_CELL(reinterpret_cast<const std::uintptr_t*>(ip->link)[key])
#define WALK_ROW_KEY(key) (static_cast<std::uint32_t>(key) - ip->aux)
inputChoice : {
    const std::uint32_t key = std::min<std::uint32_t>(WALK_ROW_KEY(host.current()), ip->arg);
    WALK_GO(WALK_ROW(key));
}
inputChoiceWide : {
    const Word key = host.current();
    if (WALK_ROW_KEY(key) < ip->arg) WALK_GO(WALK_ROW(WALK_ROW_KEY(key)));
    const std::uint32_t to = scan(WALK_INDEX() + 1, key);
    ip = &cells_[cellOf_[to & targetMask]];
    if (to & matchedBit) host.accept();
    WALK_DISPATCH();
}
// A short choice (see buildShortRow): the first value, the second, else the default path.
#define WALK_SHORT(key)                                                                          \
    do {                                                                                         \
        const Word k_ = (key);                                                                   \
        const std::uintptr_t* row_ = reinterpret_cast<const std::uintptr_t*>(ip->link);          \
        if (k_ == static_cast<Word>(ip->aux)) WALK_GO(WALK_CELL(row_[0]));                       \
        if (ip->arg == 2 && k_ == static_cast<Word>(ip->aux >> 16)) WALK_GO(WALK_CELL(row_[1])); \
        WALK_GO(WALK_CELL(row_[ip->arg]));                                                       \
    } while (0)
inputChoiceSmall:
    WALK_SHORT(host.current());
choiceSmall:
    WALK_SHORT(registers_.result);
#undef WALK_SHORT
accept:
    host.accept();
    WALK_NEXT();
emit:
    WALK_HOST(host.emit(static_cast<Word>(ip->arg)));
    WALK_NEXT();
error:
    WALK_HOST(host.report(static_cast<Word>(ip->arg)));
    WALK_NEXT();
choice : {
    const std::uint32_t key = std::min<std::uint32_t>(WALK_ROW_KEY(registers_.result), ip->arg);
    WALK_GO(WALK_ROW(key));
}
choiceWide : {
    const Word key = registers_.result;
    if (WALK_ROW_KEY(key) < ip->arg) WALK_GO(WALK_ROW(WALK_ROW_KEY(key)));
    WALK_GO(&cells_[cellOf_[scan(WALK_INDEX() + 1, key) & targetMask]]);
}
setParameter:
    registers_.parameter = static_cast<Word>(ip->arg);
    WALK_NEXT();
setResult:
    registers_.result = static_cast<Word>(ip->arg);
    WALK_NEXT();
semantic : {  // decode gives this kind to the other ops only: the host's tests for the
              // frequent ones, inlined here, can go
    const Word op = static_cast<Word>(ip->arg);
    if (frequentIndex(op) < frequentCount) __builtin_unreachable();
    WALK_HOST(host.semantic(op, registers_));
    WALK_NEXT();
}
// The frequent operations, each with a dispatch of its own (see frequentSemantic). A pair
// with SetParameter, SetResult or Call before it ends at its label too.
#define WALK_FREQUENT(n)                             \
    semantic##n : if constexpr (n < frequentCount) { \
        WALK_HOST(frequentSemantic<n>());            \
        WALK_NEXT();                                 \
    }                                                \
    goto unreached;
    WALK_FREQUENT(0)
    WALK_FREQUENT(1)
    WALK_FREQUENT(2)
    WALK_FREQUENT(3)
    WALK_FREQUENT(4)
    WALK_FREQUENT(5)
#undef WALK_FREQUENT
unreached:  // no cell leads here (see decode)
    after = WALK_INDEX();
    goto stopped;

    // The pairs: the first instruction, then its successor's handler with ip at its cell.
#define WALK_FIRST_pSetParameter()                     \
    registers_.parameter = static_cast<Word>(ip->arg); \
    ip = WALK_CELL(ip->link)
#define WALK_FIRST_pSetResult()                     \
    registers_.result = static_cast<Word>(ip->arg); \
    ip = WALK_CELL(ip->link)
#define WALK_FIRST_pCall()                                        \
    if (depth_ == Host::stackCapacity) goto call; /* overflows */ \
    stack_[depth_++] = WALK_CELL(ip->link);                       \
    ip = WALK_CALLED()
#define WALK_PAIR(first, second)             \
    first##_##second : WALK_FIRST_##first(); \
    goto second;
    WALK_SECONDS(WALK_PAIR, pSetParameter)
    WALK_SECONDS(WALK_PAIR, pSetResult)
    WALK_SECONDS(WALK_PAIR, pCall)
#undef WALK_PAIR
#undef WALK_FIRST_pCall
#undef WALK_FIRST_pSetResult
#undef WALK_FIRST_pSetParameter
#undef WALK_SECONDS
#undef WALK_ROW_KEY
#undef WALK_ROW
#undef WALK_HOST
#undef WALK_HOST_AFTER
#undef WALK_NEXT
#undef WALK_GO
#undef WALK_DISPATCH
#undef WALK_CELL
#undef WALK_CALLED
#undef WALK_INDEX
#undef WALK_AFTER
#undef WALK_NUMBER

answered:
    pc_ = after;
    if (f == Flow::Suspend) {
        resume_ = reinterpret_cast<const Cell*>(ip->link);
        return Outcome::Suspended;
    }
    state_ = State::Finished;
    return Outcome::Stopped;
stopped:
    pc_ = after;
    state_ = State::Finished;
    return Outcome::Stopped;
}
#pragma GCC diagnostic pop

}  // namespace walk
