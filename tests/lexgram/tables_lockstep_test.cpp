// lexgram's two table programs under the fast machine and the plain one side by side
// (tests/walk/lockstep.h), with hosts of the scanner's and the parser's kind: the same
// capacities, recovery codes and frequent operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lexgram/charclass.h"
#include "lexgram/parser.h"
#include "lexgram/parserTable.h"
#include "lexgram/scanner.h"
#include "lexgram/scannerTable.h"
#include "tests/walk/lockstep.h"

namespace lexgram::test {
namespace {

using ScannerHost =
    walktest::RandomHost<false, Scanner::stackCapacity, Scanner::frequentOperations>;
using ParserHost =
    walktest::RandomHost<true, Parser::stackCapacity, Parser::frequentOperations, Parser::codes>;

// A program of every kind of declaration, statement and expression, several times over.
std::string source() {
    std::string s =
        "var m : module\n imports (var a, b)\n exports (p, f)\n checked;\n"
        " const k := 10#16; const c : array 1 .. 3 of char := ($a, $$N, $$$);\n"
        " type r = packed record var x : signedint; var y : ^r end record;\n"
        " type e = forward; type s = set of -5 .. k + 1;\n"
        " var v (at 100) : storageunit; var w : array char of boolean := 'text$'s';\n"
        " procedure p(var x : signedint, y : universal) =\n begin var z : longint;\n"
        "  bind (register var q to x(1)); z := x * 2 + y div 3 - -k mod 7;\n"
        "  if z > 3 and not x in s or y <= 7 -> true then x := 1 elseif z = 2 then exit\n"
        "  else loop exit when z = 0; z := long(z) end loop end if;\n"
        "  case z of 1, 2 => p(z, 'a') end 1; otherwise => c.new(z) end case;\n"
        "  assert (z.size >= 0); wait(c, 3); signal(c); busy(z); return\n end p;\n"
        " function f(a : char) returns b : shortint = begin b := ord(a) end f;\n"
        " converter cv(signedint) returns unsignedint;\n"
        " initially begin p(1, chr(65)) end;\n process t (4) = begin end t;\n"
        "end m;\n"
        "var n : monitor var cnd : priority condition; var pc : array 1 .. 2 of condition\n"
        "end monitor;\nvar x : external module procedure q = external end module;\n"
        "{ a comment\n over lines } % and one more\n";
    std::string all;
    for (int i = 0; i < 4; ++i) all += s;
    return all;
}

// The character classes of the source, as the scanner sees them.
std::vector<walk::Word> classes(const std::string& text) {
    std::vector<walk::Word> out;
    for (unsigned char c : text) out.push_back(byteClass[c]);
    return out;
}

// The tokens the parser sees for the source: the real scanner's, without the line-start and
// new-file tokens the parser absorbs.
std::vector<walk::Word> tokens(const std::string& text) {
    const std::string path = ::testing::TempDir() + "lockstep.hv";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    iopkg::IoPackage io;
    Diagnostics diagnostics(io);
    IdentifierTable identifiers;
    Scanner scanner(io, diagnostics, identifiers);
    scanner.setMainFile(path);
    std::vector<walk::Word> out;
    for (scanner.next(); scanner.code() != Token::EndOfFile; scanner.next())
        if (scanner.code() != Token::LineStart && scanner.code() != Token::NewFile)
            out.push_back(scanner.code());
    scanner.closeAll();
    std::remove(path.c_str());
    return out;
}

template <class Host>
void agree(const walk::Program& program, walk::Word endItem, const std::vector<walk::Word>& script,
           walk::Word resultIsItem, const char* name) {
    const std::vector<walk::Word> keys = walktest::testedValues(program);
    std::size_t suspensions = 0;
    std::size_t calls = 0;
    for (int seed = 0; seed < 200; ++seed) {
        const walktest::LockstepResult r = walktest::lockstep<Host>(program, [&] {
            Host h(seed, keys, endItem, 0, 100000);
            if (seed % 4 != 0) h.useScript(script);  // else random items
            h.resultIsItem = resultIsItem;
            return h;
        });
        EXPECT_EQ(r.difference, "") << name << ", seed " << seed;
        suspensions += r.suspensions;
        calls += r.hostCalls;
    }
    EXPECT_GT(suspensions, 0u) << name;
    EXPECT_GT(calls, 200000u) << name << ": the scripts must lead deep into the program";
}

TEST(TablePrograms, FastAndPlainMachinesAgree) {
    const std::string text = source();
    // and for the scanner what the parser does not take: lexical errors of every kind
    const std::string errors = "$ ' 1#9 0ff#16 777#8 _ # } '' 'abc\n$$q 99999999999 @x @@\n";
    agree<ScannerHost>(scannerTable, CharClass::Nul, classes(text + errors), 0, "scanner.walk");
    agree<ParserHost>(parserTable, Token::EndOfFile, tokens(text), ParserOp::ResultIsToken,
                      "parser.walk");
}

}  // namespace
}  // namespace lexgram::test
