// Bad input: any bytes give diagnostics and still the whole text, never a crash or a hang.
#include <gtest/gtest.h>

#include <string>

#include "tests/reflow/reflow_run.h"

namespace reflow::test {
namespace {

// Status -1, which RunResult holds after an abnormal exit, fails the first check, so a crash by
// signal is caught.
void expectSound(const RunResult& r) {
    EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    // The undefined-behaviour sanitizer words its reports this way and by default lets the program
    // go on, so the exit status alone would miss them.
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
}

struct BadCase {
    const char* name;
    std::string source;
    // Not always a plain part of the source: illegal bytes outside comments are left out, and the
    // string without an end gains a closing quote.
    std::string kept;  // the source's text that must come out (blanks and line ends aside)
};

// The NUL is added as a one-character string because a literal converted to std::string ends at
// its first NUL. The length 14 is the 11 characters of "const a := " plus three bytes.
const BadCase badCases[] = {
    {"NUL, control bytes and bytes above 127 inside a line are skipped, not the end",
     std::string("const a := \x01\xff\x80", 14) + std::string(1, '\0') + "1;\nconst b := 2;\n",
     "consta:=1;constb:=2;"},
    {"the same bytes inside comments are kept",
     std::string("% \xe9t\xe9\n{ \x01\xfe }\nconst a := 1;\n"),
     std::string("%\xe9t\xe9{\x01\xfe}consta:=1;")},
    {"an unterminated string", "const s := 'abc\nconst t := 1;\n", "consts:='abc'constt:=1;"},
    {"an unterminated brace comment", "const a := 1;\n{ never\nclosed", "consta:=1;{neverclosed"},
    {"a file that ends inside a construct",
     "var m : module procedure p(a : ", "varm:moduleprocedurep(a:"},
    {"a line of 5000 characters", "const a := " + repeat("b + ", 1250) + "c;\n",
     "consta:=" + repeat("b+", 1250) + "c;"},
    {"200-deep parentheses", "const a := " + repeat("(", 200) + "1" + repeat(")", 200) + ";\n",
     "consta:=" + repeat("(", 200) + "1" + repeat(")", 200) + ";"},
    {"text after the end of the program", "const a := 1; end end end\nbegin ;;\n",
     "consta:=1;endendendbegin;;"},
    {"a token longer than 127 characters is reported but kept whole",
     "const " + std::string(130, 'q') + " := 1;\n", "const" + std::string(130, 'q') + ":=1;"},
    {"comments of any length",
     "% " + repeat("a,b ", 1250) + "\n{" + repeat("c", 3000) + "\n" + repeat("d}", 1) +
         repeat("e;", 2000) + "\n",
     "%" + repeat("a,b", 1250) + "{" + repeat("c", 3000) + "d}" + repeat("e;", 2000)},
    {"a string of 1000 characters with escapes", "const s := '" + repeat("ab$$$'$N", 125) + "';\n",
     "consts:='" + repeat("ab$$$'$N", 125) + "';"},
    {"an integer literal of 300 digits with its base", "const a := " + repeat("7", 300) + "#8;\n",
     "consta:=" + repeat("7", 300) + "#8;"},
    {"an include name of 200 characters", "include '" + repeat("f", 200) + "'\n",
     "include'" + repeat("f", 200) + "'"},
};

TEST(BadInput, DiagnosticsAndTheWholeText) {
    Workspace w;
    for (const BadCase& c : badCases) {
        SCOPED_TRACE(c.name);
        const RunResult r = w.format(c.source);
        expectSound(r);
        // Diagnostics share standard output with the program, so they are taken out before the
        // texts are compared without their layout.
        EXPECT_EQ(withoutLayout(programText(r.out)), withoutLayout(c.kept));
    }
}

TEST(BadInput, IllegalBytesAreReported) {
    Workspace w;
    const RunResult r =
        w.format(std::string("const a := \x01\xff", 13) + std::string(1, '\0') + "1;\n");
    // There is one message per byte, not per line: 01, FF and NUL give three equal lines ahead of
    // the program.
    EXPECT_EQ(r.out, repeat("Line 1 of a.hv: Illegal character in source ignored\n", 3) +
                         "const a := 1;\n");
    EXPECT_EQ(r.status, 0);
}

// Every byte value, in a fixed pseudo-random order: the run ends normally.
TEST(BadInput, BinaryNoise) {
    Workspace w;
    std::string noise;
    unsigned x = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same bytes in each run. Bits 16
        // to 23 are taken because the low bits of such a generator repeat quickly.
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>((x >> 16) & 0xFF);
    }
    // Each prefix stops the input at another point of the noise. No expected text is known here,
    // so just the way the run ends is checked.
    for (int cut : {20000, 7001, 333}) {
        SCOPED_TRACE(cut);
        const RunResult r = w.format(noise.substr(0, static_cast<std::size_t>(cut)));
        expectSound(r);
        const RunResult n = w.format(noise.substr(0, static_cast<std::size_t>(cut)), "-n");
        expectSound(n);
    }
}

}  // namespace
}  // namespace reflow::test
