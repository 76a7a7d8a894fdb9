// The plain table machine: the instruction set run word by word, a switch over the opcode word
// at the program index, nothing prepared beforehand. It takes the same hosts as walk::Machine
// (walk/host.h, walk/machine.h) and gives the same outcomes, host calls, indexes, registers and
// stack, so that tests and fuzzing can hold the fast machine against it; it is not used by the
// programs. The program is checked by walk::verify once, as the fast machine checks it, and the
// same programs are refused (Outcome::Fault).
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "walk/host.h"
#include "walk/program.h"
#include "walk/verify.h"

namespace walk {

template <class Host>
class PlainMachine {
public:
    PlainMachine(const Program& program, Host& host) : words_(program.words), host_(host) {
        static_assert(MachineHost<Host>, "the host type lacks a member the machine needs");
        const Verdict verdict = verify(program);
        ok_ = verdict.ok && words_.size() <= 65536 && verdict.highestCode < 256;
    }

    void reset() {
        pc_ = 0;
        depth_ = 0;
        registers_ = {};
        recovering_ = false;
        saved_ = 0;
        finished_ = false;
    }

    Outcome run();

    bool finished() const { return finished_; }
    bool recovering() const { return recovering_; }
    std::size_t index() const { return pc_; }
    std::size_t depth() const { return depth_; }
    // Return index n of the stack, 0 the oldest: the index after the Call that pushed it.
    std::size_t returnIndex(std::size_t n) const { return stack_[n]; }
    Registers& registers() { return registers_; }
    const Registers& registers() const { return registers_; }

private:
    // The choice whose operand is at k: the index the key selects, and whether a pair matched.
    std::size_t select(std::size_t k, Word key, bool& matched) const {
        const std::size_t t = k + words_[k];
        const std::size_t n = words_[t];
        for (std::size_t i = t + 1; i < t + 1 + 2 * n; i += 2) {
            if (words_[i] == key) {
                matched = true;
                return (i + 1) - words_[i + 1];
            }
        }
        matched = false;
        return t + 1 + 2 * n;
    }

    std::span<const Word> words_;
    Host& host_;
    bool ok_ = false;
    bool finished_ = false;
    std::size_t pc_ = 0;
    std::size_t depth_ = 0;
    std::array<std::size_t, Host::stackCapacity> stack_{};
    Registers registers_;
    bool recovering_ = false;
    Word saved_ = 0;
};

template <class Host>
Outcome PlainMachine<Host>::run() {
    if (!ok_) return Outcome::Fault;
    if (finished_) return Outcome::Stopped;
    // A host answer other than Go leaves the run with the program index after the instruction.
    auto leave = [&](Flow f, std::size_t after) {
        pc_ = after;
        if (f == Flow::Suspend) return Outcome::Suspended;
        finished_ = true;
        return Outcome::Stopped;
    };
    for (;;) {
        const std::size_t i = pc_;
        const Word code = words_[i];
        const std::size_t k = i + 1;  // the operand, if any
        const Word operand = hasOperand(code) ? words_[k] : 0;
        const std::size_t after = hasOperand(code) ? k + 1 : k;
        pc_ = after;
        Flow f = Flow::Go;
        if (code >= firstSemantic) {
            f = host_.semantic(code, registers_);
            if (f != Flow::Go) return leave(f, after);
            continue;
        }
        switch (static_cast<Opcode>(code)) {
        case Opcode::Call:
            if (depth_ == Host::stackCapacity) {
                f = host_.overflow();  // the call is not made
                break;
            }
            stack_[depth_++] = after;
            pc_ = operand;
            break;
        case Opcode::Return:
            if (depth_ == 0) {
                finished_ = true;
                return Outcome::Ended;
            }
            pc_ = stack_[--depth_];
            break;
        case Opcode::EndChoiceRule:
        case Opcode::EndChoice: f = host_.marker(code, i); break;
        case Opcode::JumpBack: pc_ = k - operand; break;
        case Opcode::JumpForward: pc_ = k + operand; break;
        case Opcode::Input:
            if constexpr (Host::recovers) {
                if (host_.current() == operand) {
                    host_.accept();
                } else if (!mismatch(host_, operand, recovering_, saved_)) {
                    finished_ = true;
                    return Outcome::Stopped;
                }
            }
            break;
        case Opcode::InputAny:
            if constexpr (Host::recovers) {
                if (host_.current() == Host::codes.endOfFile) {
                    host_.report(Host::codes.unexpectedEnd);
                    finished_ = true;
                    return Outcome::Stopped;
                }
            }
            host_.accept();
            break;
        case Opcode::InputChoice: {
            bool matched = false;
            pc_ = select(k, host_.current(), matched);
            if (matched) host_.accept();
            break;
        }
        case Opcode::Emit: f = host_.emit(operand); break;
        case Opcode::Error: f = host_.report(operand); break;
        case Opcode::Choice: {
            bool matched = false;
            pc_ = select(k, registers_.result, matched);
            break;
        }
        case Opcode::SetParameter: registers_.parameter = operand; break;
        case Opcode::SetResult: registers_.result = operand; break;
        }
        if (f != Flow::Go) return leave(f, after);
    }
}

}  // namespace walk
