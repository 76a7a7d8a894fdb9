// The fast machine held against the plain one: both run one table program beside each other,
// each with its own copy of a host whose answers come from a seeded generator, and after every
// run (every suspension, and the end) they must agree on the outcome, every host call so far
// (in order, with its values), the program index, the depth, the stack, the registers and the
// recovery state. Used by the machine tests on the tree's table programs and random verified
// programs, and by the table machine's fuzz target.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "walk/decode.h"
#include "walk/machine.h"
#include "walk/plain.h"
#include "walk/verify.h"

namespace walktest {

inline constexpr walk::Recovery defaultCodes{92, 101, 102, 4, 1, 2};

// Thrown by a RandomHost at its call limit: a program may loop on calls that cannot stop a run
// (current and accept alone), and then both machines are left there.
struct CallLimit {};

// A host whose items and answers come from a generator seeded by `seed`: two hosts built alike
// behave alike. Items are drawn from `keys` (and now and then any value); after `accepts`
// accepted items the current item stays `endItem` and the line-break flag is set, and after
// `budget` host calls that answer every answer is Stop, so that every run ends; after
// `callLimit` calls of any kind it throws CallLimit.
template <bool Recovers, std::size_t Capacity, auto Frequent = std::array<walk::Word, 0>{},
          walk::Recovery Codes = defaultCodes>
struct RandomHost {
    static constexpr std::size_t stackCapacity = Capacity;
    static constexpr bool recovers = Recovers;
    static constexpr auto frequentOperations = Frequent;
    static constexpr walk::Recovery codes = Codes;

    RandomHost(std::uint64_t seed, std::vector<walk::Word> itemKeys, walk::Word end,
               std::size_t accepts, std::size_t answers)
        : random(seed),
          keys(std::move(itemKeys)),
          endItem(end),
          acceptsLeft(accepts),
          budget(answers) {
        std::erase(keys, endItem);  // the end comes when the accepts are spent
        if (keys.empty()) keys.push_back(0);
        item = draw();
    }

    std::mt19937_64 random;
    std::vector<walk::Word> keys;
    walk::Word endItem;
    std::size_t acceptsLeft;
    std::size_t budget;
    walk::Word item = 0;
    bool brokenLine = false;
    std::vector<std::uint32_t> log;  // one entry per host call: what << 24 | value

    static constexpr std::size_t callLimit = 100000;

    void note(char what, std::uint32_t value) {
        if (log.size() == callLimit) throw CallLimit{};
        log.push_back(static_cast<std::uint32_t>(what) << 24 | (value & 0xFFFFFF));
    }
    // Items from a script instead: its items in order (now and then one replaced by a drawn
    // one), then the end item.
    void useScript(std::vector<walk::Word> items) {
        script = std::move(items);
        scripted = 0;
        acceptsLeft = script.size();
        item = draw();
    }
    std::vector<walk::Word> script;
    std::size_t scripted = 0;
    // The operation that sets the result to the current item (the parser's ResultIsToken);
    // with a script the other operations leave the result alone.
    walk::Word resultIsItem = 0;

    walk::Word draw() {
        if (acceptsLeft == 0) return endItem;
        const std::uint64_t r = random();
        if (!script.empty()) {
            const walk::Word next = script[scripted++ % script.size()];
            return r % 1024 == 0 ? keys[(r >> 8) % keys.size()] : next;
        }
        return r % 16 == 0 ? static_cast<walk::Word>(r >> 16) : keys[(r >> 8) % keys.size()];
    }
    // Mostly Go; Suspend one time in `suspendOdds`, Stop one in 256 (never
    // with a script); Stop once the budget is
    // spent.
    walk::Flow answer(unsigned suspendOdds) {
        if (budget == 0) return walk::Flow::Stop;
        --budget;
        const std::uint64_t r = random();
        if (r % 256 == 0 && script.empty()) return walk::Flow::Stop;
        return (r >> 8) % suspendOdds == 0 ? walk::Flow::Suspend : walk::Flow::Go;
    }

    walk::Word current() {
        note('c', item);
        return item;
    }
    void accept() {
        note('a', item);
        if (acceptsLeft > 0) --acceptsLeft;
        brokenLine = acceptsLeft == 0 || random() % 8 == 0;
        item = draw();
    }
    walk::Flow emit(walk::Word v) {
        note('e', v);
        return answer(2);
    }
    walk::Flow report(walk::Word code) {
        note('r', code);
        return answer(16);
    }
    walk::Flow semantic(walk::Word op, walk::Registers& r) {
        note('s', static_cast<std::uint32_t>(op) << 16 | r.parameter);
        if (op == resultIsItem)
            r.result = item;
        else if (script.empty() && random() % 2 == 0)
            r.result = keys[random() % keys.size()];
        return answer(8);
    }
    walk::Flow overflow() {
        note('o', 0);
        return answer(3);
    }
    walk::Flow marker(walk::Word opcode, std::size_t index) {
        note('m', static_cast<std::uint32_t>(opcode) << 16 | static_cast<std::uint32_t>(index));
        return answer(4);
    }
    void setCurrent(walk::Word token) {
        note('t', token);
        item = token;
    }
    bool lineBreak() {
        note('l', brokenLine);
        return brokenLine;
    }
    void clearLineBreak() {
        note('k', 0);
        brokenLine = false;
    }
    void placeholder(walk::Word kind) { note('p', kind); }
};

// The values a program's choices and Inputs test: good items and results for a RandomHost.
inline std::vector<walk::Word> testedValues(const walk::Program& program) {
    const walk::Verdict v = walk::verify(program);
    std::vector<walk::Word> values;
    const auto w = program.words;
    for (std::size_t i : v.instructions) {
        const walk::Word code = w[i];
        if (code == static_cast<walk::Word>(walk::Opcode::Input)) values.push_back(w[i + 1]);
        if (code != static_cast<walk::Word>(walk::Opcode::InputChoice) &&
            code != static_cast<walk::Word>(walk::Opcode::Choice))
            continue;
        const std::size_t t = i + 1 + w[i + 1];
        for (std::size_t j = 0; j < w[t]; ++j) values.push_back(w[t + 1 + 2 * j]);
    }
    return values;
}

struct LockstepResult {
    std::string difference;  // empty when the machines agree throughout
    std::size_t runs = 0;    // calls of run() on each machine
    std::size_t suspensions = 0;
    std::size_t hostCalls = 0;
};

// Runs both machines on `program` with hosts made by `makeHost()` until both have finished
// (after the first finish both are reset once and run again), at most maxRuns runs.
template <class Host, class MakeHost>
LockstepResult lockstep(const walk::Program& program, MakeHost makeHost,
                        std::size_t maxRuns = 100000) {
    Host fastHost = makeHost();
    Host plainHost = makeHost();
    walk::Machine<Host> fast(program, fastHost);
    walk::PlainMachine<Host> plain(program, plainHost);
    LockstepResult result;
    bool resetDone = false;
    auto differ = [&](const std::string& what) {
        result.difference = "run " + std::to_string(result.runs) + ": " + what;
        return result;
    };
    while (result.runs < maxRuns) {
        // An outcome of 99: the host's call limit stopped the run.
        auto run = [](auto& machine) {
            try {
                return machine.run();
            } catch (const CallLimit&) {
                return static_cast<walk::Outcome>(99);
            }
        };
        const walk::Outcome a = run(fast);
        const walk::Outcome b = run(plain);
        ++result.runs;
        if (a != b)
            return differ("outcome " + std::to_string(int(a)) + " / " + std::to_string(int(b)));
        if (fastHost.log != plainHost.log) {
            std::size_t n = 0;
            while (n < fastHost.log.size() && n < plainHost.log.size() &&
                   fastHost.log[n] == plainHost.log[n])
                ++n;
            return differ("host calls differ from call " + std::to_string(n));
        }
        if (a == walk::Outcome::Fault || a == static_cast<walk::Outcome>(99)) {
            result.hostCalls = fastHost.log.size();
            return result;
        }
        if (fast.index() != plain.index())
            return differ("index " + std::to_string(fast.index()) + " / " +
                          std::to_string(plain.index()));
        if (fast.depth() != plain.depth()) return differ("depth");
        for (std::size_t n = 0; n < fast.depth(); ++n)
            if (fast.returnIndex(n) !=
                walk::decoding::followJumps(program.words, plain.returnIndex(n), Host::recovers))
                return differ("return index " + std::to_string(n));
        if (fast.registers().parameter != plain.registers().parameter ||
            fast.registers().result != plain.registers().result)
            return differ("registers");
        if (fast.recovering() != plain.recovering()) return differ("recovery");
        if (fast.finished() != plain.finished()) return differ("finished");
        if (a == walk::Outcome::Suspended) {
            ++result.suspensions;
            continue;
        }
        if (resetDone) break;
        resetDone = true;
        fast.reset();
        plain.reset();
    }
    result.hostCalls = fastHost.log.size();
    return result;
}

// Whether every cycle of the program's control flow passes an instruction whose host call
// answers (Emit, Error, a semantic operation, a marker): then a host whose answers turn to Stop
// ends every run. Returns reach every return point, so the check is on the safe side.
inline bool everyCycleAsksTheHost(const walk::Program& program) {
    const walk::Verdict v = walk::verify(program);
    if (!v.ok) return false;
    const auto w = program.words;
    std::vector<std::size_t> returnPoints;
    for (std::size_t i : v.instructions)
        if (w[i] == static_cast<walk::Word>(walk::Opcode::Call)) returnPoints.push_back(i + 2);
    auto asks = [&](walk::Word code) {
        return code >= walk::firstSemantic || code == static_cast<walk::Word>(walk::Opcode::Emit) ||
               code == static_cast<walk::Word>(walk::Opcode::Error) ||
               code == static_cast<walk::Word>(walk::Opcode::EndChoice) ||
               code == static_cast<walk::Word>(walk::Opcode::EndChoiceRule);
    };
    auto successors = [&](std::size_t i) {
        std::vector<std::size_t> s;
        const walk::Word code = w[i];
        const std::size_t k = i + 1;
        if (code >= walk::firstSemantic) return std::vector<std::size_t>{k};
        switch (static_cast<walk::Opcode>(code)) {
        case walk::Opcode::Call: s = {w[k], k + 1}; break;
        case walk::Opcode::Return: s = returnPoints; break;
        case walk::Opcode::JumpBack: s = {k - w[k]}; break;
        case walk::Opcode::JumpForward: s = {k + w[k]}; break;
        case walk::Opcode::InputChoice:
        case walk::Opcode::Choice: {
            const std::size_t t = k + w[k];
            for (std::size_t j = 0; j < w[t]; ++j) s.push_back(t + 2 + 2 * j - w[t + 2 + 2 * j]);
            s.push_back(t + 1 + 2 * w[t]);
            break;
        }
        default: s = {walk::hasOperand(code) ? k + 1 : k}; break;
        }
        return s;
    };
    // Depth-first search for a cycle among the instructions that do not ask the host.
    std::vector<std::uint8_t> state(w.size(), 0);  // 0 new, 1 on the path, 2 done
    for (std::size_t start : v.instructions) {
        if (state[start] != 0 || asks(w[start])) continue;
        std::vector<std::pair<std::size_t, std::vector<std::size_t>>> path;
        path.push_back({start, successors(start)});
        state[start] = 1;
        while (!path.empty()) {
            auto& [node, next] = path.back();
            if (next.empty()) {
                state[node] = 2;
                path.pop_back();
                continue;
            }
            const std::size_t to = next.back();
            next.pop_back();
            if (asks(w[to]) || state[to] == 2) continue;
            if (state[to] == 1) return false;
            state[to] = 1;
            path.push_back({to, successors(to)});
        }
    }
    return true;
}

// A random program of about `size` words that walk::verify accepts and whose every cycle asks
// the host; words drawn until one is found.
inline std::vector<walk::Word> randomProgram(std::mt19937_64& random, std::size_t size) {
    for (;;) {
        std::vector<walk::Word> w(size, 0);
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t r = random();
            switch (r % 8) {
            case 0:
            case 1:
            case 2: w[i] = static_cast<walk::Word>((r >> 8) % 14); break;  // an instruction
            case 3:
            case 4: w[i] = static_cast<walk::Word>(14 + (r >> 8) % 8); break;  // an operation
            default: w[i] = static_cast<walk::Word>((r >> 8) % (size < 8 ? 8 : size / 2)); break;
            }
        }
        // Make a few choices whose tables lie inside the program.
        for (std::size_t i = 0; i + 6 < size; ++i) {
            if (w[i] != static_cast<walk::Word>(walk::Opcode::InputChoice) &&
                w[i] != static_cast<walk::Word>(walk::Opcode::Choice))
                continue;
            const std::size_t k = i + 1;
            const std::size_t n = 1 + random() % 3;
            if (k + 1 + 2 * n + 1 >= size) continue;
            const std::size_t t = k + 1 + random() % (size - (k + 1 + 2 * n + 1));
            w[k] = static_cast<walk::Word>(t - k);
            w[t] = static_cast<walk::Word>(n);
            for (std::size_t j = 0; j < n; ++j) {
                w[t + 1 + 2 * j] = static_cast<walk::Word>(random() % 6);
                const std::size_t q = t + 2 + 2 * j;
                w[q] = static_cast<walk::Word>(q - (k + 1 + random() % (t - k)));
            }
        }
        const walk::Program p{"random", w, {}, {}};
        if (walk::verify(p).ok && everyCycleAsksTheHost(p)) return w;
    }
}

}  // namespace walktest
