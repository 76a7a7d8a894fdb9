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
//   Flow h.semantic(Word op, Registers& r);  // op >= 14; reads r.parameter, may set r.result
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
// The constructor checks the program once with walk::verify; the loop itself does no bounds
// checks and never allocates.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>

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
  Machine(const Program& program, Host& host)
      : words_(program.words), host_(host), valid_(verify(program).ok) {
    static_assert(MachineHost<Host>, "the host type lacks a member the machine needs");
    static_assert(Host::stackCapacity > 0 && Host::stackCapacity <= 65535);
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
  // Choice selection with the operand at index k: the alternative of the first pair whose value
  // equals key, or the default path (reported through *matched = false).
  std::size_t select(std::size_t k, Word key, bool* matched) const {
    std::size_t t = k + words_[k];
    std::size_t n = words_[t];
    std::size_t i = t + 1;
    for (; n > 0; --n, i += 2) {
      if (words_[i] == key) {
        *matched = true;
        return (i + 1) - words_[i + 1];
      }
    }
    *matched = false;
    return i;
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
  bool valid_;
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
Outcome Machine<Host>::run() {
  if (!valid_) return Outcome::Fault;
  if (done_) return Outcome::Stopped;
  static void* const handlers[firstSemantic] = {
      &&call,  &&ret,   &&marker, &&jumpBack, &&jumpForward, &&input,  &&inputAny,
      &&inputChoice, &&emit, &&error, &&choice, &&marker, &&setParameter, &&setResult};
  const Word* const w = words_.data();
  std::size_t pc = pc_;
  Word code;
  Flow f;

#define WALK_NEXT()                                                   \
  do {                                                                \
    code = w[pc++];                                                   \
    goto* (code < firstSemantic ? handlers[code] : &&semantic);       \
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
    WALK_HOST(host_.overflow());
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
  WALK_HOST(host_.marker(code, pc - 1));
  WALK_NEXT();
jumpBack:
  pc -= w[pc];
  WALK_NEXT();
jumpForward:
  pc += w[pc];
  WALK_NEXT();
input:
  if constexpr (Host::recovers) {
    const Word e = w[pc++];
    if (host_.current() == e) {
      host_.accept();
    } else if (!syntaxError(e)) {
      goto stopped;
    }
  } else {
    ++pc;
  }
  WALK_NEXT();
inputAny:
  if constexpr (Host::recovers) {
    if (host_.current() == Host::codes.endOfFile) {
      host_.report(Host::codes.unexpectedEnd);
      goto stopped;
    }
  }
  host_.accept();
  WALK_NEXT();
inputChoice: {
  bool matched;
  pc = select(pc, host_.current(), &matched);
  if (matched) host_.accept();
  WALK_NEXT();
}
emit:
  WALK_HOST(host_.emit(w[pc++]));
  WALK_NEXT();
error:
  WALK_HOST(host_.report(w[pc++]));
  WALK_NEXT();
choice: {
  bool matched;
  pc = select(pc, registers_.result, &matched);
  WALK_NEXT();
}
setParameter:
  registers_.parameter = w[pc++];
  WALK_NEXT();
setResult:
  registers_.result = w[pc++];
  WALK_NEXT();
semantic:
  WALK_HOST(host_.semantic(code, registers_));
  WALK_NEXT();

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
