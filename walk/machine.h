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
//   (Flow, Outcome, Registers, Recovery and the concept MachineHost are in walk/host.h.)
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
// into a cell (walk/decode.h): the handler to run, a pointer to the cell that runs next, the
// operand, with jumps followed, choices turned into rows and common pairs of instructions
// joined. The loop runs on the cells: a dispatch is `ip = ip->link; goto *ip->handler`. Each of
// the host's frequentOperations has a handler of its own, which calls semantic with the op as a
// constant (inlined, the host's tests of the op fold away) and ends in a dispatch of its own;
// the other operations share one handler. The handler addresses are labels of run(), so its
// first call fills them in. Indexes are those of the program: index(), depth(), the stack, the
// marker index and every outcome are as if the words were run one by one, as walk::PlainMachine
// (walk/plain.h) runs them; the tests hold the two against each other. The loop does no bounds
// checks (the cells lead only to cells of verified instructions) and never allocates.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "walk/decode.h"
#include "walk/host.h"
#include "walk/program.h"
#include "walk/verify.h"

namespace walk {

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
            decoding::decode(words_, verdict.instructions, Host::recovers,
                             std::span<const Word>(frequent.data(), frequentCount), decoded_);
            resume_ = &decoded_.cells[decoded_.cellOf[0]];
            state_ = State::Unprepared;
        }
    }
    // The cells point at each other: a copy would point into the original.
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Program index 0, empty stack, registers 0, no recovery in progress.
    void reset() {
        pc_ = 0;
        resume_ = decoded_.cells.empty() ? nullptr : &decoded_.cells[decoded_.cellOf[0]];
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
    // Return index n of the stack, 0 the oldest: the index after the Call that pushed it, with
    // jumps followed (see followJumps).
    std::size_t returnIndex(std::size_t n) const {
        return decoded_.indexOf[static_cast<std::size_t>(stack_[n] - decoded_.cells.data())];
    }
    Registers& registers() { return registers_; }
    const Registers& registers() const { return registers_; }

private:
    // Fault: the program failed the checks, nothing runs. Unprepared: decoded, but the cells do
    // not hold their handler addresses yet (the labels are local to run(), which fills them in
    // on its first call). Ready: runnable. Finished: ended or stopped, until reset().
    enum class State : std::uint8_t { Fault, Unprepared, Ready, Finished };

    using Cell = decoding::Cell;
    static constexpr std::size_t kindCount = decoding::kindCount;
    // The longest program: every index fits a word (Call operands are absolute words too).
    static constexpr std::size_t maxWords = 65536;
    // Instructions 0-13, then semantic operations up to 255.
    static constexpr std::size_t codeCount = 256;

    // The host's frequent semantic operations: frequent[n] runs in the handler of kind
    // semantic0Kind + n, for n below frequentCount (the other kinds are not used). A few only:
    // each handler holds that op's host code once more.
    static constexpr std::size_t maxFrequent = decoding::maxFrequent;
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
    bool syntaxError(Word e) { return mismatch(host_, e, recovering_, saved_); }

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
    decoding::Decoded decoded_;
};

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
#define WALK_SECONDS(X, first)                                                                    \
    X(first, call)                                                                                \
    X(first, ret)                                                                                 \
    X(first, marker)                                                                              \
    X(first, jump) X(first, input) X(first, inputAny) X(first, inputChoice)                       \
        X(first, inputChoiceWide) X(first, emit) X(first, error) X(first, choice)                 \
            X(first, choiceWide) X(first, inputChoiceSmall) X(first, choiceSmall)                 \
                X(first, setParameter) X(first, setResult) X(first, semantic) X(first, semantic0) \
                    X(first, semantic1) X(first, semantic2) X(first, semantic3)                   \
                        X(first, semantic4) X(first, semantic5) X(first, accept)                  \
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
        for (std::size_t i = 0; i < decoded_.cells.size(); ++i)
            decoded_.cells[i].handler = handlers[decoded_.kinds[i]];
        state_ = State::Ready;
    }
    Host& host = host_;
    const Cell* ip = resume_;  // the cell of the instruction being run
    std::size_t after;         // when leaving: the index after that instruction
    Flow f;

    // The index of the instruction being run.
    // The cell's number, the index of its instruction, the index after it.
#define WALK_NUMBER() static_cast<std::size_t>(ip - decoded_.cells.data())
#define WALK_INDEX() static_cast<std::size_t>(decoded_.indexOf[WALK_NUMBER()])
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
    const std::uint32_t to = decoding::scan(words_, WALK_INDEX() + 1, key);
    ip = &decoded_.cells[decoded_.cellOf[to & decoding::targetMask]];
    if (to & decoding::matchedBit) host.accept();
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
    WALK_GO(&decoded_.cells[decoded_.cellOf[decoding::scan(words_, WALK_INDEX() + 1, key) &
                                            decoding::targetMask]]);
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
