// The fast machine against the plain one (tests/walk/lockstep.h): on every table program of the
// machine's tests and benchmarks and on random verified programs, with hosts with and without
// recovery and frequent operations, the two agree at every suspension and at the end.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/walk/callsTable.h"
#include "tests/walk/choiceTable.h"
#include "tests/walk/chooseTable.h"
#include "tests/walk/coroutineTable.h"
#include "tests/walk/layoutTable.h"
#include "tests/walk/lockstep.h"
#include "tests/walk/recoveryTable.h"
#include "tests/walk/stepsTable.h"

namespace walktest {
namespace {

using ScannerLike = RandomHost<false, 10>;
using ScannerLikeFrequent = RandomHost<false, 10, std::array<walk::Word, 3>{15, 17, 20}>;
using ParserLike = RandomHost<true, 127, std::array<walk::Word, 2>{14, 16}>;
using ShallowParser = RandomHost<true, 3>;

// Runs program under every host kind with `seeds` seeds; returns the suspensions seen.
std::size_t agreeOn(const walk::Program& program, const std::string& name, int seeds,
                    std::size_t accepts = 400, std::size_t answers = 400) {
    const std::vector<walk::Word> keys = testedValues(program);
    std::size_t suspensions = 0;
    for (int seed = 0; seed < seeds; ++seed) {
        auto check = [&](auto host, const char* kind) {
            using Host = decltype(host);
            const LockstepResult r =
                lockstep<Host>(program, [&] { return Host(seed, keys, 102, accepts, answers); });
            EXPECT_EQ(r.difference, "") << name << ", " << kind << " host, seed " << seed;
            suspensions += r.suspensions;
        };
        check(ScannerLike(0, {}, 0, 0, 0), "scanner-like");
        check(ScannerLikeFrequent(0, {}, 0, 0, 0), "scanner-like with frequent operations");
        check(ParserLike(0, {}, 0, 0, 0), "parser-like");
        check(ShallowParser(0, {}, 0, 0, 0), "parser-like with a stack of 3");
    }
    return suspensions;
}

TEST(PlainMachine, AgreesOnTheTablePrograms) {
    const struct {
        const walk::Program& program;
        const char* name;
    } programs[] = {
        {recoveryTable, "recovery.walk"},
        {choiceTable, "choice.walk"},
        {callsTable, "calls.walk"},
        {coroutineTable, "coroutine.walk"},
        {layoutTable, "layout.walk"},
        {walkbench::steps::stepsTable, "bench steps.walk"},
        {walkbench::choose::chooseTable, "bench choose.walk"},
    };
    for (const auto& p : programs) EXPECT_GT(agreeOn(p.program, p.name, 40), 0u) << p.name;
}

TEST(PlainMachine, AgreesOnRandomVerifiedPrograms) {
    std::mt19937_64 random(11);
    std::size_t suspensions = 0;
    for (int n = 0; n < 300; ++n) {
        const std::vector<walk::Word> words = randomProgram(random, 8 + random() % 120);
        const walk::Program p{"random", words, {}, {}};
        suspensions += agreeOn(p, "random program " + std::to_string(n), 3, 200, 200);
    }
    EXPECT_GT(suspensions, 0u);
}

// Programs that fail the checks: both machines refuse them, and neither calls its host.
TEST(PlainMachine, RefusesTheProgramsTheFastMachineRefuses) {
    const std::vector<std::vector<walk::Word>> programs = {
        {},           {4, 9},  // a jump past the end
        {0, 7, 1},             // a call outside the program
        {7, 1, 1, 5},          // a choice table running past the end
        {300, 1},              // an instruction code above 255
        {12},                  // an operand missing at the end
    };
    for (const auto& words : programs) {
        const walk::Program p{"bad", words, {}, {}};
        const LockstepResult r = lockstep<ParserLike>(p, [] {
            return ParserLike(1, {0, 1}, 102, 10, 10);
        });
        EXPECT_EQ(r.difference, "") << words.size();
        EXPECT_EQ(r.runs, 1u);
        EXPECT_EQ(r.hostCalls, 0u);
    }
}

}  // namespace
}  // namespace walktest
