// The driver: where diagnostics go, the exit status, the command line, I/O failures, and the
// benchmark program formatted twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/reflow/reflow_run.h"

namespace reflow::test {
namespace {

TEST(Driver, SyntaxErrorGoesToStandardErrorAndEveryTokenIsWritten) {
    Workspace w;
    const std::string source = "procedure p = begin\n  x := := 1;\n  y := 2\nend p;\n";
    const RunResult r = w.format(source);
    EXPECT_EQ(r.err, "Line 2 of a.hv: Syntax error at \":=\"\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(withoutLayout(r.out), withoutLayout(source));
}

TEST(Driver, ParserDiagnosticsOfTheRunsEnd) {
    struct Case {
        const char* source;
        const char* err;
    };
    const Case cases[] = {
        {"const a := 1; begin x end\n", "Line 1 of a.hv: Syntax error (extraneous program text)\n"},
        {"procedure p = begin x := 1\n", "Line 2 of a.hv: Syntax error (unexpected end of file)\n"},
        {"const a := 1 + ;\nconst b := 2;\n", "Line 1 of a.hv: Syntax error at \";\"\n"},
    };
    Workspace w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const RunResult r = w.format(c.source);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1);
    }
}

// Scanner diagnostics are part of standard output, before the line that holds the tokens
// around them; they do not change the exit status.
TEST(Driver, ScannerDiagnosticBetweenFormattedLines) {
    Workspace w;
    const RunResult r = w.format("const a := 1;\nconst b := @2;\nconst c := 3;\n");
    EXPECT_EQ(r.out,
              "const a := 1;\nLine 2 of a.hv: Illegal character in source ignored\n"
              "const b := 2;\nconst c := 3;\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Driver, ScannerDiagnosticsKeepTheText) {
    struct Case {
        std::string source;
        std::string out;
    };
    const std::string tooLong = "Line 1 of a.hv: Token too long; truncated to 127 characters\n";
    const Case cases[] = {
        {"const s := 'abc\nconst t := 1;\n",
         "Line 1 of a.hv: String literal ends at end of line\nconst s := 'abc'\nconst t := 1;\n"},
        {"const a := 12xy#16;\n",
         "Line 1 of a.hv: Illegal integer literal\nLine 1 of a.hv: Illegal integer literal\n"
         "const a := 12xy#16;\n"},
        {"const a := 2147483648 + 0ff#16;\n",
         "Line 1 of a.hv: Integer literal too large\nLine 1 of a.hv: Illegal integer literal\n"
         "Line 1 of a.hv: Illegal integer literal\nconst a := 2147483648 + 0ff#16;\n"},
        {"const s := '';\n",
         "Line 1 of a.hv: String literal does not contain any characters\nconst s := '?';\n"},
        {"include x\n", "Line 1 of a.hv: Syntax error in include statement\ninclude x\n"},
        // Past 127 characters: reported per character, and the value is that of the first 127.
        {"const a := " + std::string(130, '1') + ";\n",
         "const a :=\n" + tooLong + tooLong + tooLong +
             "Line 1 of a.hv: Integer literal too large\n" + std::string(130, '1') + "\n    ;\n"},
        {"const a := " + std::string(130, '0') + "1;\n", "const a :=\n" + tooLong + tooLong +
                                                             tooLong + tooLong +
                                                             std::string(130, '0') + "1\n    ;\n"},
    };
    Workspace w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const RunResult r = w.format(c.source);
        EXPECT_EQ(r.out, c.out);
    }
}

// Nothing of the source is lost at the end of the file: a comment that runs into it, a last
// line without a line end.
TEST(Driver, TheEndOfTheFileLosesNothing) {
    struct Case {
        const char* source;
        const char* out;
    };
    const Case cases[] = {
        {"const a := 1;\n{ open\n  more",
         "const a := 1;\n{ open\nLine 3 of a.hv: Comment ends at end of file\n more\n"},
        {"const a := 1 % tail",
         "Line 1 of a.hv: Comment ends at end of file\nconst a := 1 % tail\n"},
        {"const a := 1; % tail",
         "Line 1 of a.hv: Comment ends at end of file\nconst a := 1;\n% tail\n"},
        {"const a := 1", "const a := 1\n"},
        {"", ""},
    };
    Workspace w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const RunResult r = w.format(c.source);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, 0);
    }
}

// A token longer than an output line holds is written in parts of that line; the scanner's
// diagnostics then wait for the line's end instead of landing inside it.
TEST(Driver, DiagnosticsNeverInsideALongLine) {
    Workspace w;
    const RunResult s = w.format("const s := '" + std::string(600, 'x') + "'; const t := @1;\n");
    EXPECT_EQ(programText(s.out),
              "const s :=\n'" + std::string(600, 'x') + "'\n    ;\nconst t := 1;\n");
    EXPECT_EQ(diagnosticCount(s.out), 600 - 127 + 1);
    EXPECT_EQ(s.status, 0);
    const RunResult c = w.format("% " + std::string(700, 'z'));
    EXPECT_EQ(c.out,
              "% " + std::string(700, 'z') + "\nLine 1 of a.hv: Comment ends at end of file\n");
}

TEST(Driver, NestingTooDeepAbortsButWritesEveryToken) {
    Workspace w;
    std::string source = "procedure p = begin\n";
    for (int i = 0; i < 200; ++i) source += "begin\n";
    for (int i = 0; i < 200; ++i) source += "end;\n";
    source += "end p\n";
    const RunResult r = w.format(source);
    EXPECT_NE(r.err.find("Nesting too deep\n*** Processing aborted\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(withoutLayout(r.out), withoutLayout(source));
}

TEST(Driver, FileFailures) {
    Workspace w;
    RunResult missing = w.run({"none.hv"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "** I/O error on file none.hv: unable to open file\n");
    EXPECT_EQ(missing.out, "");

    RunResult noArgument = w.run({});
    EXPECT_EQ(noArgument.status, 1);
    EXPECT_EQ(noArgument.err, "** I/O error on file (null): unable to open file\n");

    if (std::filesystem::exists("/dev/full")) {
        w.write("a.hv", "const a := 1;\n");
        RunResult full = w.run({"a.hv"}, "/dev/full");
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "** I/O error on file stdoutput: write failed\n");
    }
}

// A clean program at both widths: no diagnostics, every token kept, and the formatted program
// formatted again stays the same.
void expectCleanAndStable(const Workspace& w, const std::string& source) {
    for (const char* option : {"", "-n"}) {
        SCOPED_TRACE(option);
        const RunResult first = w.format(source, option);
        EXPECT_EQ(first.status, 0);
        EXPECT_EQ(first.err, "");
        EXPECT_EQ(withoutLayout(first.out), withoutLayout(source));
        const RunResult again = w.format(first.out, option);
        EXPECT_TRUE(again.out == first.out) << "formatting the formatted program changed it";
    }
}

// A source with every construct of the language; one with comments longer than a token's text
// in every place (after statements, headings and "then", between statements, over lines).
TEST(Driver, SampleTwice) {
    Workspace w;
    for (const char* name : {"sample.hv", "long.hv"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(HV_SOURCE_DIR) + "/tests/reflow/" + name;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::ostringstream text;
        text << in.rdbuf();
        expectCleanAndStable(w, text.str());
    }
}

// The generated program of the front end's benchmark.
TEST(Driver, BenchmarkProgramTwice) {
    const char* env = std::getenv("HV_BIN_DIR");
    const std::string gen = std::string(env && *env ? env : HV_BIN_DIR) + "/lexgram_bench_gen";
    if (!std::filesystem::exists(gen)) GTEST_SKIP() << "no " << gen;
    Workspace w;
    const std::string command = "'" + gen + "' '" + (w.dir() / "big.hv").string() + "' 300000 u";
    ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0);
    expectCleanAndStable(w, w.read("big.hv"));
}

}  // namespace
}  // namespace reflow::test
