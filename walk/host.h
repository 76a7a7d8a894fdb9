// What a table machine and its host say to each other, the same for the fast machine
// (walk/machine.h) and the plain one (walk/plain.h): the host's answers (Flow), the outcome of a
// run, the registers, the parser instance's recovery codes, the members a host must have
// (MachineHost; see walk/machine.h for what each means), and the parser instance's handling of
// an Input that does not match.
#pragma once

#include <concepts>
#include <cstddef>

#include "walk/program.h"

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

// Input of expected value e that did not match the current token, on a host with recovery:
// reports the syntax error or resynchronises (see walk/machine.h), and hands the placeholder
// operand of an identifier or literal to the host. False when the run must stop.
template <class Host>
bool mismatch(Host& host, Word e, bool& recovering, Word& saved) {
    constexpr Recovery c = Host::codes;
    if (recovering) {
        if (e == c.semicolon || e == c.lineStart) {
            host.setCurrent(saved);
            host.clearLineBreak();
            for (Word t = host.current(); t != c.semicolon && t != c.endOfFile && !host.lineBreak();
                 t = host.current()) {
                host.accept();
            }
            recovering = false;
        }
    } else if (e != c.semicolon && e != c.lineStart) {
        Word t = host.current();
        if (t == c.endOfFile) {
            host.report(c.unexpectedEnd);
            return false;
        }
        Flow f = host.report(c.syntaxError);
        saved = t;
        recovering = true;
        host.setCurrent(errorToken);
        if (f == Flow::Stop) return false;
    }
    if (e < c.placeholderKinds) host.placeholder(e);
    return true;
}

}  // namespace walk
