// Scripted hosts for the machine tests: items come from a list, and everything the machine asks
// of its host is written to a log of words, so a test compares one string.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "walk/machine.h"

namespace walktest {

// A host without Input or recovery (a scanner-like instance). Emit suspends when Suspends.
// Operations: 14 notes the parameter, 15 sets the result to it, 16 notes it and suspends, 17
// stops; the others do nothing.
template <std::size_t Capacity, bool Suspends>
struct PlainHost {
    static constexpr std::size_t stackCapacity = Capacity;
    static constexpr bool recovers = false;

    std::vector<walk::Word> items;
    walk::Word end = 0xFFFE;  // current() past the last item
    std::size_t pos = 0;
    std::string log;
    walk::Flow overflowAnswer = walk::Flow::Stop;
    std::vector<walk::Word> emitted;

    void note(const std::string& s) { log += (log.empty() ? "" : " ") + s; }
    walk::Word current() { return pos < items.size() ? items[pos] : end; }
    void accept() {
        note("a" + std::to_string(current()));
        if (pos < items.size()) ++pos;
    }
    walk::Flow emit(walk::Word v) {
        note("e" + std::to_string(v));
        emitted.push_back(v);
        return Suspends ? walk::Flow::Suspend : walk::Flow::Go;
    }
    walk::Flow report(walk::Word code) {
        note("error" + std::to_string(code));
        return walk::Flow::Go;
    }
    walk::Flow semantic(walk::Word op, walk::Registers& r) {
        if (op == 14) note("note" + std::to_string(r.parameter));
        if (op == 15) r.result = r.parameter;
        if (op == 16) {
            note("suspend" + std::to_string(r.parameter));
            return walk::Flow::Suspend;
        }
        if (op == 17) {
            note("stop");
            return walk::Flow::Stop;
        }
        return walk::Flow::Go;
    }
    walk::Flow overflow() {
        note("overflow");
        return overflowAnswer;
    }
    walk::Flow marker(walk::Word opcode, std::size_t index) {
        note("marker" + std::to_string(opcode) + "@" + std::to_string(index));
        return walk::Flow::Go;
    }
};

// The same host with three of its operations run by handlers of their own.
template <std::size_t Capacity, bool Suspends>
struct FrequentHost : PlainHost<Capacity, Suspends> {
    static constexpr std::array<walk::Word, 3> frequentOperations{16, 14, 17};
};

}  // namespace walktest
