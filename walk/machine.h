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
// 65536 words or with an instruction code above 255), and builds, from every reachable choice
// table, a direct map from key to target (see buildMaps), so that a choice costs one lookup
// instead of a scan of its table. It also marks, in the copy of the program the loop runs on,
// the common pairs of instructions (see buildPairs): the loop runs such a pair with one table
// jump, the second instruction reached by a direct jump. Operands, targets and indexes stay
// those of the program, so a pair behaves exactly as its two instructions do. The loop itself
// does no bounds checks and never allocates.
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
concept MachineHost =
    requires(H& h, Word v, std::size_t i, Registers& r) {
      { H::stackCapacity } -> std::convertible_to<std::size_t>;
      { H::recovers } -> std::convertible_to<bool>;
      { h.current() } -> std::convertible_to<Word>;
      h.accept();
      { h.emit(v) } -> std::same_as<Flow>;
      { h.report(v) } -> std::same_as<Flow>;
      { h.semantic(v, r) } -> std::same_as<Flow>;
      { h.overflow() } -> std::same_as<Flow>;
      { h.marker(v, i) } -> std::same_as<Flow>;
    } &&
    (!H::recovers || requires(H& h, Word v) {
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
    const Verdict verdict = verify(program);
    valid_ = verdict.ok && words_.size() <= maxWords && verdict.highestCode < codeCount;
    if (valid_) {
      buildMaps(verdict.choices);
      buildPairs(verdict.instructions);
    }
  }

  // Program index 0, empty stack, registers 0, no recovery in progress.
  void reset() {
    pc_ = 0;
    depth_ = 0;
    registers_ = {};
    recovering_ = false;
    saved_ = 0;
    done_ = false;
  }

  // Runs from the saved program index until a host call suspends or stops the run, or the
  // main rule returns. After Ended or Stopped the machine stays finished.
  Outcome run();

  bool finished() const { return done_; }
  bool recovering() const { return recovering_; }
  std::size_t index() const { return pc_; }
  std::size_t depth() const { return depth_; }
  Registers& registers() { return registers_; }
  const Registers& registers() const { return registers_; }

 private:
  // A selection: the target index, with matchedBit set when a pair selected it.
  static constexpr std::uint32_t matchedBit = 0x80000000u;
  static constexpr std::uint32_t targetMask = 0x7FFFFFFFu;
  // The longest program: every index fits a word (Call operands are absolute words too).
  static constexpr std::size_t maxWords = 65536;
  // Keys below this value are looked up in a choice's map row; every larger key takes the
  // default path, unless some table holds a value that large (wideKeys_): then larger keys are
  // looked up by scanning the table.
  static constexpr std::size_t keyLimit = 128;
  // Opcodes dispatch through a table of this many entries: instructions 0-13, then semantic
  // operations up to 255.
  static constexpr std::size_t codeCount = 256;
  // Pairs: dispatch code pairBase + first * pairSeconds + second, for a first instruction of
  // kind `first` (see firstKind) and the one that follows it of kind `second` (see
  // secondKind). A semantic operation is no first kind: its host call, inlined once more per
  // pair, would no longer be inlined at all.
  static constexpr std::size_t pairFirsts = 4;
  static constexpr std::size_t pairSeconds = 11;
  static constexpr std::size_t pairBase = codeCount;
  static constexpr std::size_t dispatchCount = pairBase + pairFirsts * pairSeconds;

  static int firstKind(Word code) {
    switch (code) {
      case static_cast<Word>(Opcode::SetParameter): return 0;
      case static_cast<Word>(Opcode::SetResult): return 1;
      case static_cast<Word>(Opcode::Emit): return 2;
      case static_cast<Word>(Opcode::Input): return 3;
      default: return -1;
    }
  }
  static int secondKind(Word code) {
    switch (static_cast<Opcode>(code)) {
      case Opcode::Call: return 0;
      case Opcode::Return: return 1;
      case Opcode::JumpBack: return 2;
      case Opcode::JumpForward: return 3;
      case Opcode::Input: return 4;
      case Opcode::InputChoice: return 5;
      case Opcode::Emit: return 6;
      case Opcode::Choice: return 7;
      case Opcode::SetParameter: return 8;
      case Opcode::SetResult: return 9;
      default: return code >= firstSemantic ? 10 : -1;
    }
  }

  // The words the loop runs on: the program, with every reachable instruction of a first kind
  // that falls through to one of a second kind marked as the pair. Every first kind falls
  // through, so the instruction after it is reachable too. An instruction word that is also
  // the operand of a reachable instruction is left as it is.
  void buildPairs(const std::vector<std::size_t>& instructions) {
    dispatch_.assign(words_.begin(), words_.end());
    std::vector<bool> operand(words_.size(), false);
    for (std::size_t i : instructions)
      if (hasOperand(words_[i])) operand[i + 1] = true;
    for (std::size_t i : instructions) {
      const int first = firstKind(words_[i]);
      if (first < 0 || operand[i]) continue;
      const int second = secondKind(words_[i + 2]);
      if (second < 0) continue;
      dispatch_[i] = static_cast<Word>(pairBase + first * pairSeconds + second);
    }
  }

  // Choice selection by scanning the table, with the operand at index k: the alternative of the
  // first pair whose value equals key, or the default path. The maps are built with it.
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

  // One row of keyLimit + 1 words per reachable choice: row[0] is the default path and
  // row[1 + key] = scan(k, key) for every key below keyLimit, without the matched bit: an
  // alternative starts at or before its pair and the default path after the table, so a key
  // selected an alternative exactly when its entry differs from row[0]. rowAt_[k] is the
  // offset in rows_ of the row of the choice whose operand is at index k.
  void buildMaps(const std::vector<std::size_t>& choices) {
    wideKeys_ = false;
    for (std::size_t k : choices) {
      const std::size_t t = k + words_[k];
      for (std::size_t j = 0; j < words_[t]; ++j)
        if (words_[t + 1 + 2 * j] >= keyLimit) wideKeys_ = true;
    }
    rowAt_.assign(words_.size(), 0);
    rows_.assign(choices.size() * (keyLimit + 1), 0);
    std::size_t row = 0;
    for (std::size_t k : choices) {
      rowAt_[k] = static_cast<std::uint32_t>(row);
      const std::size_t t = k + words_[k];
      rows_[row] = static_cast<Word>(t + 1 + 2 * std::size_t{words_[t]});
      for (std::size_t key = 0; key < keyLimit; ++key)
        rows_[row + 1 + key] = static_cast<Word>(scan(k, static_cast<Word>(key)) & targetMask);
      row += keyLimit + 1;
    }
  }

  // Input of expected value e that did not match; false when the run must stop.
  bool syntaxError(Word e);

  std::span<const Word> words_;
  Host& host_;
  std::size_t pc_ = 0;
  std::size_t depth_ = 0;
  std::array<Word, Host::stackCapacity> stack_{};
  Registers registers_;
  bool recovering_ = false;
  Word saved_ = 0;
  bool done_ = false;
  bool valid_ = false;
  // The direct choice maps (see buildMaps). Built at construction, read-only while running.
  std::vector<std::uint32_t> rowAt_;
  std::vector<Word> rows_;
  bool wideKeys_ = false;
  // The words the loop runs on (see buildPairs). Built at construction, read-only while
  // running.
  std::vector<Word> dispatch_;
};

template <class Host>
bool Machine<Host>::syntaxError(Word e) {
  constexpr Recovery c = Host::codes;
  if (recovering_) {
    if (e == c.semicolon || e == c.lineStart) {
      host_.setCurrent(saved_);
      host_.clearLineBreak();
      for (Word t = host_.current(); t != c.semicolon && t != c.endOfFile && !host_.lineBreak();
           t = host_.current()) {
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

// Threaded dispatch: every instruction ends by fetching the next one and jumping through the
// table of handler labels on its opcode, so each handler has its own, well-predicted jump.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
template <class Host>
#if defined(__GNUC__) && !defined(__clang__)
// Keeps the dispatch at the end of every handler its own jump: merged into one shared jump,
// they would share one prediction.
__attribute__((optimize("no-crossjumping", "no-tree-tail-merge")))
#endif
Outcome Machine<Host>::run() {
  if (!valid_) return Outcome::Fault;
  if (done_) return Outcome::Stopped;
  // Instructions 0-13, then the semantic operations (the constructor has checked that no
  // reachable instruction has a code past the table).
#define WALK_SEMANTIC8 &&semantic, &&semantic, &&semantic, &&semantic, &&semantic, &&semantic, \
      &&semantic, &&semantic
#define WALK_SEMANTIC64 WALK_SEMANTIC8, WALK_SEMANTIC8, WALK_SEMANTIC8, WALK_SEMANTIC8, \
      WALK_SEMANTIC8, WALK_SEMANTIC8, WALK_SEMANTIC8, WALK_SEMANTIC8
  // Then the pairs, first kind by first kind, in the order of secondKind.
#define WALK_PAIRS(first) &&first##_call, &&first##_ret, &&first##_jumpBack, \
      &&first##_jumpForward, &&first##_input, &&first##_inputChoice, &&first##_emit, \
      &&first##_choice, &&first##_setParameter, &&first##_setResult, &&first##_semantic
  static void* const table[dispatchCount] = {
      &&call, &&ret, &&marker, &&jumpBack, &&jumpForward, &&input, &&inputAny,
      &&inputChoice, &&emit, &&error, &&choice, &&marker, &&setParameter, &&setResult,
      &&semantic, &&semantic, WALK_SEMANTIC8, WALK_SEMANTIC8, WALK_SEMANTIC8, WALK_SEMANTIC8,
      WALK_SEMANTIC8, WALK_SEMANTIC8, WALK_SEMANTIC64, WALK_SEMANTIC64, WALK_SEMANTIC64,
      WALK_PAIRS(pSetParameter), WALK_PAIRS(pSetResult), WALK_PAIRS(pEmit), WALK_PAIRS(pInput)};
  static_assert(sizeof(table) / sizeof(table[0]) == dispatchCount);
#undef WALK_PAIRS
#undef WALK_SEMANTIC64
#undef WALK_SEMANTIC8
  // Operands are read from the same words: pairs only change instruction words.
  const Word* const w = dispatch_.data();
  Host& host = host_;
  std::size_t pc = pc_;
  // The selection for `key` at the choice whose operand is at pc, with the matched bit.
  auto select = [&](Word key) -> std::uint32_t {
    const Word* const row = rows_.data() + rowAt_[pc];
    if (key < keyLimit) {
      const Word to = row[1 + key];
      return to == row[0] ? to : (to | matchedBit);
    }
    if (!wideKeys_) return row[0];
    return scan(pc, key);
  };
  // Only where it goes, for Choice.
  auto target = [&](Word key) -> std::size_t {
    const Word* const row = rows_.data() + rowAt_[pc];
    if (key < keyLimit) return row[1 + key];
    if (!wideKeys_) return row[0];
    return scan(pc, key) & targetMask;
  };
  Word code;
  Flow f;

#define WALK_NEXT()                                                   \
  do {                                                                \
    code = w[pc++];                                                   \
    goto* table[code];                                                \
  } while (0)
#define WALK_HOST(call)               \
  do {                                \
    f = (call);                       \
    if (f != Flow::Go) goto answered; \
  } while (0)

  WALK_NEXT();
call:
  if (depth_ == Host::stackCapacity) {
    ++pc;
    WALK_HOST(host.overflow());
  } else {
    stack_[depth_++] = static_cast<Word>(pc + 1);
    pc = w[pc];
  }
  WALK_NEXT();
ret:
  if (depth_ == 0) {
    pc_ = pc;
    done_ = true;
    return Outcome::Ended;
  }
  pc = stack_[--depth_];
  WALK_NEXT();
marker:
  WALK_HOST(host.marker(code, pc - 1));
  WALK_NEXT();
jumpBack:
  pc -= w[pc];
  WALK_NEXT();
jumpForward:
  pc += w[pc];
  WALK_NEXT();
#define WALK_INPUT()                         \
  do {                                       \
    if constexpr (Host::recovers) {          \
      const Word e = w[pc++];                \
      if (host.current() == e) {             \
        host.accept();                       \
      } else if (!syntaxError(e)) {          \
        goto stopped;                        \
      }                                      \
    } else {                                 \
      ++pc;                                  \
    }                                        \
  } while (0)
input:
  WALK_INPUT();
  WALK_NEXT();
inputAny:
  if constexpr (Host::recovers) {
    if (host.current() == Host::codes.endOfFile) {
      host.report(Host::codes.unexpectedEnd);
      goto stopped;
    }
  }
  host.accept();
  WALK_NEXT();
inputChoice: {
  const std::uint32_t to = select(host.current());
  pc = to & targetMask;
  if (to & matchedBit) host.accept();
  WALK_NEXT();
}
emit:
  WALK_HOST(host.emit(w[pc++]));
  WALK_NEXT();
error:
  WALK_HOST(host.report(w[pc++]));
  WALK_NEXT();
choice:
  pc = target(registers_.result);
  WALK_NEXT();
setParameter:
  registers_.parameter = w[pc++];
  WALK_NEXT();
setResult:
  registers_.result = w[pc++];
  WALK_NEXT();
semantic:
  WALK_HOST(host.semantic(code, registers_));
  WALK_NEXT();

  // The pairs: the first instruction, then straight into the second one's handler, with code
  // and pc as a dispatch would leave them (the word of a semantic operation is never marked,
  // so code is its own). A suspension or stop in the first leaves pc at the second.
#define WALK_THEN(first, second) \
  first##_##second:              \
  WALK_FIRST_##first();          \
  code = w[pc++];                \
  goto second;
#define WALK_PAIR_LABELS(first)                                                       \
  WALK_THEN(first, call) WALK_THEN(first, ret) WALK_THEN(first, jumpBack)             \
  WALK_THEN(first, jumpForward) WALK_THEN(first, input) WALK_THEN(first, inputChoice) \
  WALK_THEN(first, emit) WALK_THEN(first, choice) WALK_THEN(first, setParameter)      \
  WALK_THEN(first, setResult) WALK_THEN(first, semantic)
#define WALK_FIRST_pSetParameter() registers_.parameter = w[pc++]
#define WALK_FIRST_pSetResult() registers_.result = w[pc++]
#define WALK_FIRST_pInput() WALK_INPUT()
#define WALK_FIRST_pEmit() WALK_HOST(host.emit(w[pc++]))
  WALK_PAIR_LABELS(pSetParameter)
  WALK_PAIR_LABELS(pSetResult)
  WALK_PAIR_LABELS(pEmit)
  WALK_PAIR_LABELS(pInput)
#undef WALK_FIRST_pSetParameter
#undef WALK_FIRST_pSetResult
#undef WALK_FIRST_pInput
#undef WALK_FIRST_pEmit
#undef WALK_PAIR_LABELS
#undef WALK_THEN
#undef WALK_INPUT

#undef WALK_NEXT
#undef WALK_HOST

answered:
  if (f == Flow::Suspend) {
    pc_ = pc;
    return Outcome::Suspended;
  }
  goto stopped;
stopped:
  pc_ = pc;
  done_ = true;
  return Outcome::Stopped;
}
#pragma GCC diagnostic pop

}  // namespace walk
