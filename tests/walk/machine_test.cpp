// The interpreter without recovery: choice selection, calls and returns, the call stack limit,
// and the scanner-style coroutine that suspends at every Emit.
// GCC 12 at -O2 warns falsely of a null memmove when it inlines the assignment of a short word
// list into a vector here; the warning is placed in the library header, so it is silenced
// before any include.
#pragma GCC diagnostic ignored "-Wnonnull"
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/walk/callsTable.h"
#include "tests/walk/choiceTable.h"
#include "tests/walk/coroutineTable.h"
#include "tests/walk/script_hosts.h"
#include "walk/verify.h"

namespace walktest {
namespace {

using walk::Outcome;

TEST(Choice, TableOrderFirstPairAndDefaultPaths) {
    PlainHost<10, false> host;
    host.items = {Item::A, Item::B, Item::D, Item::A, Item::C};
    walk::Machine<PlainHost<10, false>> m(choiceTable, host);
    m.reset();
    EXPECT_EQ(m.run(), Outcome::Ended);
    // A takes the first pair (10), B the second alternative, D the otherwise path (99, then
    // accepted by any), C leaves the loop. Result 2 picks the first of two pairs for 2; result 7
    // matches nothing and reaches EndChoice; the parameter reaches the semantic operation.
    EXPECT_EQ(host.log, "a1 e10 a2 e20 e99 a4 a1 e10 a3 e32 marker11@" +
                            std::to_string(choiceTable.words.size() - 9) + " note5 error3 e50");
}

// A choice over the pairs (value, alternative) built word by word: alternative a emits 10 + a,
// the default path 99. With onResult the key goes through the result register (Choice), else it
// is the one input item (InputChoice).
std::vector<walk::Word> choiceProgram(const std::vector<std::pair<walk::Word, walk::Word>>& pairs,
                                      walk::Word alternatives, bool onResult, walk::Word key) {
    using walk::Word;
    std::vector<Word> w;
    if (onResult) w = {12, key, 15};  // SetParameter key; result := parameter
    const std::size_t k = w.size() + 1;
    const std::size_t first = k + 1;
    const std::size_t t = first + 3 * std::size_t{alternatives};
    w.push_back(onResult ? 10 : 7);
    w.push_back(static_cast<Word>(t - k));
    for (Word a = 0; a < alternatives; ++a) w.insert(w.end(), {8, static_cast<Word>(10 + a), 1});
    w.push_back(static_cast<Word>(pairs.size()));
    for (auto [value, a] : pairs) {
        const std::size_t q = w.size() + 1;
        w.push_back(value);
        w.push_back(static_cast<Word>(q - (first + 3 * std::size_t{a})));
    }
    w.insert(w.end(), {8, 99, 1});
    return w;
}

TEST(Choice, EveryKeySelectsTheFirstMatchingPair) {
    // Keys below 128, at 128 and far above (the parser's error token 65535), with and without
    // table values of 128 and more; a repeated value selects its first pair. Tables of one or
    // two distinct values are compared value by value rather than looked up in a row.
    using Pairs = std::vector<std::pair<walk::Word, walk::Word>>;
    const Pairs narrow = {{3, 0}, {0, 1}, {3, 2}, {127, 3}};
    const Pairs wide = {{3, 0}, {200, 1}, {3, 2}, {0, 3}, {128, 4}, {65534, 5}, {200, 6}};
    const Pairs one = {{128, 0}, {128, 1}};
    const Pairs two = {{65534, 0}, {0, 1}, {65534, 2}, {0, 3}};
    const walk::Word keys[] = {0, 1, 3, 127, 128, 129, 200, 1000, 65534, 65535};
    const std::pair<const Pairs*, const char*> tables[] = {
        {&narrow, "narrow"}, {&wide, "wide"}, {&one, "one value"}, {&two, "two values"}};
    for (auto [pairs, name] : tables) {
        for (bool onResult : {false, true}) {
            for (walk::Word key : keys) {
                const std::vector<walk::Word> words = choiceProgram(*pairs, 7, onResult, key);
                walk::Word expected = 99;
                for (auto [value, a] : *pairs) {
                    if (value == key) {
                        expected = static_cast<walk::Word>(10 + a);
                        break;
                    }
                }
                std::string want = "e" + std::to_string(expected);
                if (!onResult && expected != 99) want = "a" + std::to_string(key) + " " + want;
                PlainHost<10, false> host;
                host.items = {key};
                walk::Machine<PlainHost<10, false>> m(walk::Program{"choice", words, {}, {}}, host);
                m.reset();
                EXPECT_EQ(m.run(), Outcome::Ended);
                EXPECT_EQ(host.log, want)
                    << "key " << key << (onResult ? " on the result" : " as input")
                    << ", table: " << name;
            }
        }
    }
}

TEST(Dispatch, SemanticOperationsUpTo255) {
    // 255 reaches the host (which ignores it); a code past the dispatch table is not run.
    const walk::Word ok[] = {255, 8, 7, 1};
    const walk::Word past[] = {256, 8, 7, 1};
    PlainHost<10, false> host;
    walk::Machine<PlainHost<10, false>> m(walk::Program{"ok", ok, {}, {}}, host);
    m.reset();
    EXPECT_EQ(m.run(), Outcome::Ended);
    EXPECT_EQ(host.log, "e7");
    PlainHost<10, false> other;
    walk::Machine<PlainHost<10, false>> refused(walk::Program{"past", past, {}, {}}, other);
    refused.reset();
    EXPECT_EQ(refused.run(), Outcome::Fault);
    EXPECT_EQ(other.log, "");
}

TEST(Dispatch, PairedInstructionsActAsTheirTwoInstructions) {
    // 0: SetParameter 12; 2: note; 3: Emit 1; 5: JumpBack to 1. Word 1 is both the operand at 0
    // and, reached by the jump, SetParameter with operand 14 (the word at 2). The machine runs
    // SetParameter-note as a pair and goes from the Emit straight past the jump; an Emit that
    // suspends leaves the machine at the jump all the same, and the word that is also an
    // operand keeps its value.
    const walk::Word words[] = {12, 12, 14, 8, 1, 3, 5};
    using H = PlainHost<10, true>;
    H host;
    walk::Machine<H> m(walk::Program{"pairs", words, {}, {}}, host);
    m.reset();
    ASSERT_EQ(m.run(), Outcome::Suspended);
    EXPECT_EQ(host.log, "note12 e1");
    EXPECT_EQ(m.index(), 5u);
    EXPECT_EQ(m.registers().parameter, 12);
    ASSERT_EQ(m.run(), Outcome::Suspended);
    EXPECT_EQ(host.log, "note12 e1 e1");
    EXPECT_EQ(m.index(), 5u);
    EXPECT_EQ(m.registers().parameter, 14);
}

TEST(Dispatch, FollowedJumpsKeepWhatEachPathDoes) {
    // 0: InputChoice (table at 4: value 1 -> 2; default 7). The alternative at 2 and the default
    // path at 7 are both a JumpForward to 9: Emit 5; Return. Both paths end at the same
    // instruction, and only the alternative accepts the item.
    const walk::Word same[] = {7, 3, 4, 6, 1, 1, 4, 4, 1, 8, 5, 1};
    // 0: InputChoice (table at 5: value 1 -> 2; default 8: JumpBack to itself). The alternative,
    // Emit 7; Return, is taken; the cycle of jumps off its path is no trouble.
    const walk::Word cycle[] = {7, 4, 8, 7, 1, 1, 1, 5, 3, 1};
    struct Case {
        std::span<const walk::Word> words;
        walk::Word item;
        const char* log;
        std::size_t end;  // the index after the Return that ends the run
    };
    const Case cases[] = {{same, 1, "a1 e5", 12}, {same, 2, "e5", 12}, {cycle, 1, "a1 e7", 5}};
    for (const Case& c : cases) {
        PlainHost<10, false> host;
        host.items = {c.item};
        walk::Machine<PlainHost<10, false>> m(walk::Program{"jumps", c.words, {}, {}}, host);
        m.reset();
        EXPECT_EQ(m.run(), Outcome::Ended) << c.log;
        EXPECT_EQ(host.log, c.log);
        EXPECT_EQ(m.index(), c.end) << c.log;
    }
}

// A host's frequent operations act as they do through the shared handler: the op that runs, its
// answer, the index it leaves the machine at, a pair with SetParameter before it, the other ops.
template <class H>
void runFrequent(const char* name) {
    // 0: SetParameter 3; 2: note; 3: suspend; 4: result := parameter; 5: SetParameter 9;
    // 7: note; 8: stop; 9: Emit 1; 11: Return.
    const walk::Word words[] = {12, 3, 14, 16, 15, 12, 9, 14, 17, 8, 1, 1};
    H host;
    walk::Machine<H> m(walk::Program{"frequent", words, {}, {}}, host);
    m.reset();
    ASSERT_EQ(m.run(), Outcome::Suspended) << name;
    EXPECT_EQ(host.log, "note3 suspend3") << name;
    EXPECT_EQ(m.index(), 4u) << name;
    EXPECT_EQ(m.run(), Outcome::Stopped) << name;
    EXPECT_EQ(host.log, "note3 suspend3 note9 stop") << name;
    EXPECT_EQ(m.index(), 9u) << name;
    EXPECT_EQ(m.registers().result, 3) << name;
    EXPECT_EQ(m.run(), Outcome::Stopped) << name;
    EXPECT_EQ(host.log, "note3 suspend3 note9 stop") << name;
}

TEST(Dispatch, FrequentOperationsActAsTheSharedHandler) {
    runFrequent<PlainHost<10, false>>("shared handler");
    runFrequent<FrequentHost<10, false>>("handlers of their own");
}

template <std::size_t Capacity>
std::string nest(std::size_t mores, Outcome expected, std::size_t* depthAtEnd) {
    PlainHost<Capacity, false> host;
    host.items.assign(mores, Nesting::More);
    host.items.push_back(Nesting::Stop);
    walk::Machine<PlainHost<Capacity, false>> m(callsTable, host);
    m.reset();
    EXPECT_EQ(m.run(), expected) << mores << " nested calls";
    *depthAtEnd = m.depth();
    return host.log;
}

TEST(Calls, ReturnsUnwindInOrder) {
    PlainHost<10, false> host;
    host.items = {Nesting::More, Nesting::More, Nesting::Stop};
    walk::Machine<PlainHost<10, false>> m(callsTable, host);
    m.reset();
    EXPECT_EQ(m.run(), Outcome::Ended);
    EXPECT_EQ(host.log, "a1 a1 e2 e3 e3 e3 e1");
    EXPECT_EQ(m.depth(), 0u);
    EXPECT_EQ(m.run(), Outcome::Stopped) << "a finished machine does not run again";
}

TEST(Calls, FullStackOverflowsOnTheNextCall) {
    std::size_t depth = 0;
    // 126 Mores: Main's call of Nest plus 126 recursive calls = 127 active calls.
    std::string log = nest<127>(126, Outcome::Ended, &depth);
    std::string unwinding = " e2";
    for (int i = 0; i < 127; ++i) unwinding += " e3";
    EXPECT_TRUE(log.ends_with(unwinding + " e1")) << log;
    EXPECT_EQ(log.find("overflow"), std::string::npos);

    // 127 Mores: the 128th call finds the stack full; nothing below it ran.
    log = nest<127>(127, Outcome::Stopped, &depth);
    EXPECT_TRUE(log.ends_with(" a1 overflow")) << log;
    EXPECT_EQ(log.find(" e"), std::string::npos);
    EXPECT_EQ(depth, 127u);

    log = nest<10>(9, Outcome::Ended, &depth);
    EXPECT_EQ(log.find("overflow"), std::string::npos);
    log = nest<10>(10, Outcome::Stopped, &depth);
    EXPECT_TRUE(log.ends_with(" a1 overflow")) << log;
    EXPECT_EQ(depth, 10u);
}

TEST(Calls, OverflowAnswerGoSkipsTheCall) {
    PlainHost<2, false> host;
    host.overflowAnswer = walk::Flow::Go;
    host.items = {Nesting::More, Nesting::More, Nesting::Stop};
    walk::Machine<PlainHost<2, false>> m(callsTable, host);
    m.reset();
    EXPECT_EQ(m.run(), Outcome::Ended);
    // The third call (second More) is not made: Nest goes on with "emit 3" at depth 2.
    EXPECT_EQ(host.log, "a1 a1 overflow e3 e3 e1");
}

TEST(Coroutine, SuspendsAtEveryEmitAndResumesThere) {
    using H = PlainHost<10, true>;
    H host;
    host.items = {Class::Letter,  Class::Open,  Class::Other,  Class::Newline, Class::Letter,
                  Class::Newline, Class::Close, Class::Letter, Class::Nul};
    walk::Machine<H> m(coroutineTable, host);
    m.reset();
    struct Step {
        walk::Word token;
        std::size_t depth;     // 1 while suspended inside Comment
        std::size_t accepted;  // items accepted so far: no lookahead is consumed early
    };
    const Step steps[] = {{Tok::NewFile, 0, 0},   {Tok::Word, 0, 1}, {Tok::LineStart, 1, 4},
                          {Tok::LineStart, 1, 6}, {Tok::Word, 0, 8}, {Tok::EndOfFile, 0, 9}};
    for (const Step& s : steps) {
        ASSERT_EQ(m.run(), Outcome::Suspended) << "before token " << s.token;
        EXPECT_EQ(host.emitted.back(), s.token);
        EXPECT_EQ(m.depth(), s.depth) << "token " << s.token;
        EXPECT_EQ(host.pos, s.accepted) << "token " << s.token;
    }
    EXPECT_EQ(host.emitted.size(), 6u);
    EXPECT_EQ(m.run(), Outcome::Ended);
}

// A host that holds its own machine, as the pass programs' scanner and parser do.
struct OwningHost : PlainHost<10, true> {
    walk::Machine<OwningHost> machine{coroutineTable, *this};
};

TEST(Coroutine, HostMayOwnItsMachine) {
    OwningHost host;
    host.items = {Class::Letter, Class::Nul};
    host.machine.reset();
    while (host.machine.run() == Outcome::Suspended) {}
    EXPECT_EQ(host.emitted, (std::vector<walk::Word>{Tok::NewFile, Tok::Word, Tok::EndOfFile}));
}

TEST(Verify, ProgramsThatWouldLeaveTheirWordsAreNotRun) {
    using V = std::vector<walk::Word>;
    struct Bad {
        V words;
        std::size_t index;
    };
    const Bad cases[] = {
        {{}, 0},                   // nothing to run
        {{8}, 0},                  // Emit without its operand
        {{14, 15}, 1},             // falls off the end
        {{4, 5, 1}, 0},            // JumpForward past the end
        {{3, 9}, 0},               // JumpBack before the start
        {{0, 7, 1}, 0},            // Call outside the program
        {{0, 3, 1, 8}, 3},         // returns into a missing operand
        {{7, 9, 1}, 0},            // choice table outside
        {{10, 1, 3, 5, 1, 1}, 0},  // table of 3 pairs in 4 words
        {{7, 1, 1, 5, 9, 1}, 0},   // alternative before the start
        {{7, 1, 1, 5, 1, 8}, 5},   // default path runs into a missing operand
    };
    for (const Bad& b : cases) {
        walk::Program p{"bad", b.words, {}, {}};
        walk::Verdict v = walk::verify(p);
        std::string shown;
        for (walk::Word x : b.words) shown += std::to_string(x) + " ";
        EXPECT_FALSE(v.ok) << shown;
        EXPECT_EQ(v.index, b.index) << shown << v.what;
        PlainHost<10, false> host;
        walk::Machine<PlainHost<10, false>> m(p, host);
        m.reset();
        EXPECT_EQ(m.run(), Outcome::Fault) << shown;
        EXPECT_EQ(host.log, "") << shown;
    }
    // Words that no path reaches are not checked: a JumpBack after the main rule's Return.
    const V dead = {1, 3, 9};
    EXPECT_TRUE(walk::verify(walk::Program{"dead", dead, {}, {}}).ok);
    EXPECT_TRUE(walk::verify(choiceTable).ok);
    EXPECT_TRUE(walk::verify(callsTable).ok);
}

}  // namespace
}  // namespace walktest
