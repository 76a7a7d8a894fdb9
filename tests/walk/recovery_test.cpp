// The parser instance: syntax errors at Input and at choices without otherwise, the error
// token, resynchronisation at ";" and at line starts, placeholders, end of file.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "tests/walk/recoveryTable.h"
#include "tests/walk/tokens.h"
#include "walk/machine.h"

namespace walktest {
namespace {

using walk::Flow;
using walk::Outcome;
using walk::Word;

// Tokens from a text of spellings separated by blanks; "/" puts a line start before the next
// token. Digits make an integer literal, other unknown words identifiers.
struct ParserHost {
    static constexpr std::size_t stackCapacity = 127;
    static constexpr bool recovers = true;
    static constexpr walk::Recovery codes{
        Token::Semicolon, Token::LineStart, Token::EndOfFile, 4, 1, 2};

    struct Item {
        Word code;
        std::string text;
        bool lineBreakBefore;
    };
    std::vector<Item> items;
    std::size_t pos = 0;
    Word cur = Token::EndOfFile;
    bool lineBreakFlag = false;
    std::string lastText;
    std::string log;
    int reports = 0;
    int reportLimit = 100;

    explicit ParserHost(const std::string& text) {
        std::istringstream in(text);
        std::string w;
        bool brk = false;
        while (in >> w) {
            if (w == "/") {
                brk = true;
                continue;
            }
            Word code =
                std::isdigit(static_cast<unsigned char>(w[0])) ? Token::IntLit : Token::Ident;
            for (const walk::NamedValue& e : Token::entries) {
                if (e.alias == w) code = e.value;
            }
            items.push_back({code, w, brk});
            brk = false;
        }
        fetch();
    }
    void fetch() {
        if (pos < items.size()) {
            cur = items[pos].code;
            lineBreakFlag = items[pos].lineBreakBefore;
        } else {
            cur = Token::EndOfFile;
        }
    }
    std::string spelling() const { return pos < items.size() ? items[pos].text : "eof"; }
    void note(const char* prefix, const std::string& s) {
        if (!log.empty()) log += ' ';
        log += prefix;
        log += s;
    }

    Word current() { return cur; }
    void setCurrent(Word t) { cur = t; }
    void accept() {
        if (cur <= Token::StringLit) lastText = items[pos].text;
        lineBreakFlag = false;
        if (pos < items.size()) ++pos;
        fetch();
    }
    bool lineBreak() { return lineBreakFlag; }
    void clearLineBreak() { lineBreakFlag = false; }
    void placeholder(Word kind) {
        lastText.assign(1, '?');
        note("?", std::to_string(kind));
    }
    Flow emit(Word v) {
        for (const walk::NamedValue& e : Out::entries) {
            if (e.value == v) note("", std::string(e.name));
        }
        return Flow::Go;
    }
    Flow report(Word code) {
        note("!", code == 1 ? spelling() : std::to_string(code));
        return ++reports >= reportLimit ? Flow::Stop : Flow::Go;
    }
    Flow semantic(Word op, walk::Registers&) {
        if (op == ParseOp::WriteValue) note("=", lastText);
        return Flow::Go;
    }
    Flow overflow() { return Flow::Stop; }
    Flow marker(Word, std::size_t) { return Flow::Go; }
};

struct Case {
    const char* input;
    const char* output;  // emits, =written values, !diagnostics at the current token, ?placeholders
    Outcome outcome;
};

const Case cases[] = {
    {"var x : int ; var y : bool ;",
     "OutVar OutIdent =x OutInt OutVar OutIdent =y OutBool OutEndProgram", Outcome::Ended},
    // A missing ";" is not reported.
    {"var x : int var y : bool",
     "OutVar OutIdent =x OutInt OutVar OutIdent =y OutBool OutEndProgram", Outcome::Ended},
    // No match at a choice without otherwise: one error, then the first alternative; the
    // resynchronisation at ";" skips "foo" and the ";" is left for the empty declaration.
    {"var x : foo ; var y : bool ;",
     "OutVar OutIdent =x !foo OutInt OutVar OutIdent =y OutBool OutEndProgram", Outcome::Ended},
    // The rest of the statement reports nothing more until the ";".
    {"var x x : foo := ; var y : bool ;",
     "OutVar OutIdent =x !x OutInt OutVar OutIdent =y OutBool OutEndProgram", Outcome::Ended},
    // After resynchronising, errors are reported again.
    {"var x : foo ; var y : baz ;",
     "OutVar OutIdent =x !foo OutInt OutVar OutIdent =y !baz OutInt OutEndProgram", Outcome::Ended},
    // Placeholders for a failed identifier and a failed integer literal.
    {"var : int ; var y : bool ;",
     "OutVar !: ?0 OutIdent =? OutInt OutVar OutIdent =y OutBool OutEndProgram", Outcome::Ended},
    {"var x : int := ; var y : bool ;",
     "OutVar OutIdent =x OutInt !; ?1 OutInteger =? OutVar OutIdent =y OutBool OutEndProgram",
     Outcome::Ended},
    // Resynchronisation at a line start: tokens up to the next line are skipped.
    {"begin 5 6 7 / x ; end ;", "OutBegin !5 ?0 OutIdent =x OutEnd OutEndProgram", Outcome::Ended},
    // The line-break flag is cleared first: the offending token itself is skipped even when it
    // starts a line.
    {"begin / 5 6 / x ; end ;", "OutBegin !5 ?0 OutIdent =x OutEnd OutEndProgram", Outcome::Ended},
    // Resynchronisation stops at end of file, which is then not an error for ";".
    {"var x : foo bar", "OutVar OutIdent =x !foo OutInt OutEndProgram", Outcome::Ended},
    // End of file where a token is expected stops the run.
    {"var x :", "OutVar OutIdent =x !2", Outcome::Stopped},
    {"begin b / x := ; end ;", "OutBegin OutIdent =x OutAny OutEnd OutEndProgram", Outcome::Ended},
    {"begin b / x :=", "OutBegin OutIdent =x !2", Outcome::Stopped},
};

TEST(Recovery, Cases) {
    for (const Case& c : cases) {
        ParserHost host(c.input);
        walk::Machine<ParserHost> m(recoveryTable, host);
        m.reset();
        EXPECT_EQ(m.run(), c.outcome) << c.input;
        EXPECT_EQ(host.log, c.output) << c.input;
        EXPECT_FALSE(m.recovering()) << c.input;
    }
}

TEST(Recovery, ErrorTokenIsCurrentWhileRecovering) {
    ParserHost host("var x : foo bar ;");
    // Stop at the first diagnostic to look at the state the machine left.
    host.reportLimit = 1;
    walk::Machine<ParserHost> m(recoveryTable, host);
    m.reset();
    EXPECT_EQ(m.run(), Outcome::Stopped);
    EXPECT_EQ(host.cur, walk::errorToken);
    EXPECT_TRUE(m.recovering());
    EXPECT_EQ(host.spelling(), "foo") << "the offending token is not consumed";
}

}  // namespace
}  // namespace walktest
