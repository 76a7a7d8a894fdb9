// Input the front end did not write: a damaged, truncated or foreign token stream or
// identifier table gives one line naming the byte, and status 1; never a crash or a hang. Also
// the checker's own nesting bound, reported with its overflow code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "semantic/pass.h"
#include "tests/semantic/checkrun.h"

namespace semantic::test {
namespace {

// The token stream and identifier table lexgram writes for `source`.
struct FrontEnd {
    std::string tokens;
    std::string identifiers;
};

FrontEnd frontEnd(const CheckSpace& space, const std::string& source) {
    space.check(source);
    FrontEnd f;
    space.space().read("a.tok", f.tokens);
    space.space().read("a.ids", f.identifiers);
    return f;
}

TEST(SemanticDamage, TheProgramNamesTheByte) {
    const CheckSpace space;
    struct Case {
        std::string tokens;
        const char* expected;
    };
    const FrontEnd good = frontEnd(space, "const c := 1;\n");
    const Case cases[] = {
        {"", "semantic: the token stream is damaged at byte 0\n"},
        {"garbage", "semantic: the token stream is damaged at byte 0\n"},
        {good.tokens.substr(0, good.tokens.size() - 1),
         "semantic: the token stream is damaged at byte 21\n"},
        {good.tokens + "\x01", "semantic: the token stream is damaged at byte 22\n"},
    };
    for (const Case& c : cases) {
        space.write("a.tok", c.tokens);
        EXPECT_EQ(space.space().run("semantic", {"a.tok", "a.ids", "a.chk"}, "out", "err"), 1);
        std::string out;
        space.space().read("out", out);
        EXPECT_EQ(out, c.expected);
    }
    space.write("a.tok", good.tokens);
    space.write("a.ids", "only\nthree\nlines\n");
    EXPECT_EQ(space.space().run("semantic", {"a.tok", "a.ids", "a.chk"}, "out", "err"), 1);
    std::string out;
    space.space().read("out", out);
    EXPECT_EQ(out, "semantic: the identifier table is damaged at byte 17\n");
    EXPECT_EQ(space.space().run("semantic", {"missing.tok", "a.ids", "a.chk"}, "out", "err"), 1);
    space.space().read("out", out);
    EXPECT_EQ(out, "semantic: cannot read missing.tok\n");
    EXPECT_EQ(space.space().run("semantic", {"a.tok"}, "out", "err"), 1);
    space.space().read("out", out);
    EXPECT_EQ(out, "semantic: usage: semantic tokens identifiers checked\n");
}

// Each file named on the command line that cannot be used gives one line naming it, and status
// 1: a token stream that is a directory, an identifier table that is not there, a checked
// program that cannot be written (a directory of that name, which stays).
TEST(SemanticDamage, AFileThatCannotBeUsedIsNamed) {
    const CheckSpace space;
    frontEnd(space, "const c := 1;\n");
    std::string out;
    ASSERT_EQ(::mkdir((space.space().dir() / "dir.tok").string().c_str(), 0700), 0);
    EXPECT_EQ(space.space().run("semantic", {"dir.tok", "a.ids", "a.chk"}, "out", "err"), 1);
    space.space().read("out", out);
    EXPECT_EQ(out, "semantic: cannot read dir.tok\n");
    EXPECT_EQ(space.space().run("semantic", {"a.tok", "missing.ids", "a.chk"}, "out", "err"), 1);
    space.space().read("out", out);
    EXPECT_EQ(out, "semantic: cannot read missing.ids\n");
    const std::string directory = (space.space().dir() / "dir.chk").string();
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    EXPECT_EQ(space.space().run("semantic", {"a.tok", "a.ids", "dir.chk"}, "out", "err"), 1);
    space.space().read("out", out);
    EXPECT_EQ(out, "semantic: cannot write dir.chk\n");
    struct stat after {};
    ASSERT_EQ(::lstat(directory.c_str(), &after), 0);
    EXPECT_TRUE(S_ISDIR(after.st_mode));
}

// Every prefix of a real stream, and every single-byte change of it, gives a status and no crash;
// the prefixes are all refused as damaged.
TEST(SemanticDamage, CutAndChangedStreamsNeverCrash) {
    const CheckSpace space;
    const FrontEnd f = frontEnd(space, sourceFile("dist/disk3/hvdemo/buffer.hv"));
    ASSERT_EQ(checkProgram(f.tokens, f.identifiers).status, 0);
    for (std::size_t cut = 0; cut < f.tokens.size(); ++cut) {
        const PassResult r = checkProgram(f.tokens.substr(0, cut), f.identifiers);
        EXPECT_EQ(r.status, 1) << cut;
        EXPECT_NE(r.output.find("semantic: the token stream is damaged at byte "), std::string::npos)
            << cut;
    }
    for (std::size_t at = 0; at < f.tokens.size(); ++at) {
        for (const unsigned char value : {0u, 1u, 51u, 98u, 200u, 201u, 255u}) {
            std::string changed = f.tokens;
            changed[at] = static_cast<char>(value);
            const PassResult r = checkProgram(changed, f.identifiers);
            EXPECT_TRUE(r.status == 0 || r.status == 1);
        }
    }
}

// Nestings deeper than the checker's bound (streams no front end writes, whose parser stack is
// shallower) are reported with the overflow code of their kind and stop the pass.
TEST(SemanticDamage, NestingBeyondTheBoundIsAnOverflow) {
    const CheckSpace space;
    // The names q and t stand in the identifier table (as end names, which are not checked)
    // but are declared nowhere.
    const FrontEnd f = frontEnd(space, "const a := 1;\nvar m : module\nend q;\nvar n : module\nend t;\n");
    // OutIdent and the slot of `name`: its line in the identifier table.
    auto ident = [&](const char* name) {
        const std::size_t lineEnd = f.identifiers.find("\n" + std::string(name) + "\r\n");
        EXPECT_NE(lineEnd, std::string::npos) << name;
        const auto slot = std::count(f.identifiers.begin(), f.identifiers.begin() + lineEnd + 1, '\n');
        return std::string{'\0', static_cast<char>(slot & 0xFF), static_cast<char>(slot >> 8)};
    };
    const std::string a = ident("a");
    auto repeat = [](const std::string& piece) {
        std::string out;
        for (int i = 0; i < 300; ++i) out += piece;
        return out;
    };
    // A procedure q around statements: OutProcedure q OutNameText "q" OutBegin ...
    const std::string procedure = "\x76" + ident("q") + std::string("\x01\x01" "q\x1d", 4);
    const std::string one = std::string("\x02\x00\x01\x00", 4) + "\x33";  // OutInteger 1
    struct Case {
        std::string body;  // after the stream of "const a := 1;"
        const char* expected;
    };
    const Case cases[] = {
        {"\x28" + a + repeat(a + "\x89"), "#164"},                     // const a := a(a(a(...
        {"\x8d" + ident("t") + repeat("\x19\x88" + one + one), "#157"},  // type t = array 1..1 of ...
        {procedure + repeat("\x4c\x8c\x33"), "#148"},                  // if true then if true ...
        {procedure + repeat("\x1d"), "#150"},                          // begin begin begin ...
    };
    const std::string front = f.tokens.substr(0, f.tokens.size() - 1);
    for (const Case& c : cases) {
        const PassResult r = checkProgram(front + c.body + "\xCA", f.identifiers);
        EXPECT_EQ(r.status, 1) << c.expected;
        EXPECT_EQ(r.output, std::string("Line 6 of a.hv: ") + c.expected + "\n*** Processing aborted\n");
    }
}

// The checked program of an earlier run is removed when a program has errors; a device or pipe
// named as the output (as the null device may be) is not a file of the pass's and stays.
TEST(SemanticDamage, ANamedDeviceOrPipeIsNeverRemoved) {
    const CheckSpace space;
    const std::string fifo = (space.space().dir() / "out.chk").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    space.check("var m : module\n    var x : signedint := y;\nend m;\n");
    ASSERT_EQ(space.space().run("semantic", {"a.tok", "a.ids", "out.chk"}, "s.out", "s.err"), 1);
    struct stat after {};
    ASSERT_EQ(::lstat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
}

}  // namespace
}  // namespace semantic::test
