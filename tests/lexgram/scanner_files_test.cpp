// Scanner cases over several files: includes and their nesting, the include directory, file
// marks, and the line numbers and file names that diagnostics and tokens carry.
#include <string>

#include "tests/lexgram/scanner_printer.h"

namespace lexgram::testing {
namespace {

class ScannerFiles : public ScratchDir {};

TEST_F(ScannerFiles, IncludeReadsTheFileThenTheRestOfTheLine) {
    write("main.hv", "a\ninclude 'inc.hv' b\nc\n");
    write("inc.hv", "x\ny\n");
    const ScanResult r = scanFile("main.hv");
    EXPECT_EQ(r.tokens,
              "file(main.hv) L1 id(a) L2 file(inc.hv) L1 id(x) L2 id(y) L3 "
              "file(main.hv) L2 id(b) L3 id(c) L4 EOF");
    EXPECT_EQ(r.diagnostics, "");
}

TEST_F(ScannerFiles, IncludeKeywordIsMatchedWithoutRegardToCase) {
    write("main.hv", "INCLUDE\t \t'inc.hv'\n");
    write("inc.hv", "x");
    EXPECT_EQ(scanFile("main.hv").tokens,
              "file(main.hv) L1 file(inc.hv) L1 id(x) file(main.hv) L1 L2 EOF");
}

TEST_F(ScannerFiles, DiagnosticsNameTheFileAndLineBeingRead) {
    write("main.hv", "include 'inc.hv'\n_\n");
    write("inc.hv", "x\n  #\n");
    const ScanResult r = scanFile("main.hv");
    EXPECT_EQ(r.diagnostics,
              "Line 2 of inc.hv: Illegal character in source ignored\n"
              "Line 2 of main.hv: Illegal character in source ignored\n");
}

TEST_F(ScannerFiles, PercentNameUsesTheIncludeDirectory) {
    write("main.hv", "include '%lib.hv'\n");
    write("incdir/lib.hv", "x\n");
    const ScanResult r = scanFile("main.hv", "incdir/");
    EXPECT_EQ(r.tokens, "file(main.hv) L1 file(incdir/lib.hv) L1 id(x) L2 file(main.hv) L1 L2 EOF");
    // The directory is a plain prefix: no separator is added.
    write("incdirlib.hv", "y\n");
    EXPECT_EQ(scanFile("main.hv", "incdir").tokens,
              "file(main.hv) L1 file(incdirlib.hv) L1 id(y) L2 file(main.hv) L1 L2 EOF");
}

TEST_F(ScannerFiles, NestingOfTenFilesWorksTheEleventhIsFatal) {
    // f1 includes f2 ... f10 includes f11.
    for (int i = 1; i <= 11; ++i)
        write("f" + std::to_string(i) + ".hv",
              "x" + std::to_string(i) + "\ninclude 'f" + std::to_string(i + 1) + ".hv'\n");
    write("f11.hv", "x11\n");
    const ScanResult r = scanFile("f2.hv");  // f2 .. f11: ten files
    EXPECT_EQ(r.diagnostics, "");
    EXPECT_NE(r.tokens.find("id(x11)"), std::string::npos);

    const ScanResult deep = scanFile("f1.hv");  // f1 .. f11: eleven
    EXPECT_EQ(deep.diagnostics,
              "Line 2 of f10.hv: Include file nesting too deep\n*** Processing aborted\n");
    EXPECT_TRUE(deep.aborted);
    EXPECT_EQ(deep.tokens.find("id(x11)"), std::string::npos);
    EXPECT_EQ(deep.tokens.substr(deep.tokens.size() - 3), "EOF");
}

TEST_F(ScannerFiles, SelfInclusionStopsAtTheNestingLimit) {
    write("self.hv", "include 'self.hv'\n");
    const ScanResult r = scanFile("self.hv");
    EXPECT_EQ(r.diagnostics,
              "Line 1 of self.hv: Include file nesting too deep\n*** Processing aborted\n");
    EXPECT_EQ(r.tokens.substr(r.tokens.size() - 3), "EOF");
}

TEST_F(ScannerFiles, MissingIncludeFileIsAnIoFailure) {
    write("main.hv", "a\ninclude 'nothere.hv'\n");
    try {
        scanFile("main.hv");
        FAIL() << "no I/O failure";
    } catch (const iopkg::IoError& e) {
        EXPECT_EQ(e.line(), "** I/O error on file nothere.hv: unable to open file");
    }
}

TEST_F(ScannerFiles, FileMarksSwitchTheNameInTheSameFile) {
    // As a preprocessor writes an included file into the including one.
    write("main.hv", "a\n@ 'inc.hv'\nb\nc _\n@@ ignored\nd\n");
    const ScanResult r = scanFile("main.hv");
    EXPECT_EQ(r.tokens,
              "file(main.hv) L1 id(a) L2 file(inc.hv) L1 id(b) L2 id(c) L3 file(main.hv) L3 id(d) "
              "L4 EOF");
    EXPECT_EQ(r.diagnostics, "Line 2 of inc.hv: Illegal character in source ignored\n");
}

TEST_F(ScannerFiles, FileMarkErrors) {
    struct Row {
        const char* source;
        const char* tokens;
        const char* diagnostics;
    };
    const Row rows[] = {
        // A closing mark with no opening one is ignored, at depth 1 and inside an include.
        {"a\n@@\nb\n", "file(m.hv) L1 id(a) L2 L3 id(b) L4 EOF",
         "Line 2 of m.hv: Illegal character in source ignored\n"},
        {"include 'i.hv'\nb\n", "file(m.hv) L1 file(i.hv) L1 id(x) file(m.hv) L1 L2 id(b) L3 EOF",
         "Line 1 of i.hv: Illegal character in source ignored\n"},
        // An opening mark whose file ends without a closing one.
        {"a\n@ 'k.hv'\nb\n", "file(m.hv) L1 id(a) L2 file(k.hv) L1 id(b) L2 file(m.hv) L2 L3 EOF",
         ""},
        {"@ 'k\nb", "file(m.hv) L1 L2 id(b) EOF",
         "Line 1 of m.hv: String literal ends at end of line\n"
         "Line 1 of m.hv: Syntax error in include statement\n"},
    };
    write("i.hv", "@@x");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        write("m.hv", row.source);
        const ScanResult r = scanFile("m.hv");
        EXPECT_EQ(r.tokens, row.tokens);
        EXPECT_EQ(r.diagnostics, row.diagnostics);
    }
}

TEST_F(ScannerFiles, FileMarksKeepAndSkipTheRestOfTheirPiece) {
    // Lines are read in pieces of 127 characters. An opening mark keeps the rest of its piece
    // for the end of the mark and reads on with the next piece; a closing mark skips the rest of
    // its piece and goes back to the kept rest, after which the file is read on.
    const std::string pad(120, ' ');
    write("m.hv", "a @ 'k.hv' b" + pad + "c\nd\n@@ e\nf\n");
    EXPECT_EQ(scanFile("m.hv").tokens,
              "file(m.hv) L1 id(a) file(k.hv) L1 id(c) L2 id(d) L3 file(m.hv) id(b) id(f) L2 EOF");
    // The closing mark in the second piece of a long line: the rest of that piece goes, the
    // third piece is read after the kept rest (the line feed of the first line).
    write("m.hv",
          "@ 'k.hv'\n" + std::string(130, 'x') + " @@ g" + std::string(127, ' ') + "h\ni\n");
    EXPECT_EQ(scanFile("m.hv").tokens, "file(m.hv) L1 file(k.hv) L1 id(" + std::string(127, 'x') +
                                           ") file(m.hv) L2 id(h) L3 id(i) L4 EOF");
}

TEST_F(ScannerFiles, FileNamesAreCutTo127Characters) {
    const std::string longName(130, 'n');
    write(longName.substr(0, 127), "z\n");
    write("main.hv", "include '" + longName + "'\n");
    const ScanResult r = scanFile("main.hv");
    EXPECT_EQ(r.tokens, "file(main.hv) L1 file(" + longName.substr(0, 127) +
                            ") L1 id(z) L2 "
                            "file(main.hv) L1 L2 EOF");
}

}  // namespace
}  // namespace lexgram::testing
