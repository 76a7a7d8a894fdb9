// The scanner on hostile input: random bytes, limits of the identifier table, huge lines. Every
// run must end (end of file, or an abort) with diagnostics or an I/O failure, and scanning
// allocates nothing once the source file is open.
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "tests/lexgram/scanner_printer.h"

#include "tests/iopkg/allocation_counter.h"

namespace lexgram::testing {
namespace {

// Runs the scanner over generated sources and judges how each run ends, not every token. The tests
// write a file into the scratch directory, scan it and look at the token and diagnostic text,
// using count() where the full text is too long to spell out. The allocation test instead drives a
// Scanner itself, since scanFile() builds strings for each token and those would be counted.
class ScannerRobust : public ScratchDir {};

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping occurrences count too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(ScannerRobust, RandomBytesEndInDiagnosticsOrIoFailure) {
    // Pieces that steer the scanner into each of its rules, and raw bytes of every value.
    const std::string pieces[] = {
        "include ", "'",   "$",    "$$", "@ '",   "@@", "{",
        "}",        "%",   "#16",  "#8", "\n",    " ",  "\t",
        "abc",      "0FF", "9",    ":=", "..",    "_",  std::string(1, '\0'),
        "\xff",     "\r",  "\x1a", "\f", "inc.hv"};
    write("inc.hv", "x '\n{ $$");
    // The fixed seed gives the same 300 sources in every run, so the run number in the trace
    // identifies a failing source.
    std::mt19937 random(4711);
    for (int run = 0; run < 300; ++run) {
        std::string source;
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) {
            if (random() % 3 == 0)
                source += static_cast<char>(random() % 256);
            else
                source += pieces[random() % std::size(pieces)];
        }
        write("r.hv", source);
        SCOPED_TRACE("run " + std::to_string(run));
        try {
            // A run stopped by the token limit does not end in "EOF" and fails here. The size test
            // comes first because size() - 3 would wrap around for shorter text.
            const ScanResult r = scanFile("r.hv", "", nullptr, 100000);
            EXPECT_TRUE(r.tokens.size() >= 3 && r.tokens.substr(r.tokens.size() - 3) == "EOF")
                << r.tokens.substr(0, 200);
        } catch (const iopkg::IoError& e) {
            EXPECT_NE(std::string(e.line()).find("** I/O error on file "), std::string::npos);
        }
    }
}

TEST_F(ScannerRobust, TenThousandIdentifiersAbortOnceTheTableIsFull) {
    std::string source;
    for (int i = 0; i < 10000; ++i) source += "id" + std::to_string(i) + (i % 10 == 9 ? "\n" : " ");
    write("many.hv", source);
    const ScanResult r = scanFile("many.hv");
    // 1126 slots are free after the keywords: identifier 1127 (id1126, on line 113) fails.
    EXPECT_EQ(r.diagnostics, "Line 113 of many.hv: Too many identifiers\n*** Processing aborted\n");
    EXPECT_TRUE(r.aborted);
    // The failing identifier is counted as well, because scanFile() describes a token before it
    // checks for the abort.
    EXPECT_EQ(count(r.tokens, "id("), 1127u);
}

TEST_F(ScannerRobust, LongNamesFillThePool) {
    std::string source;
    for (int i = 0; i < 200; ++i) {
        std::string name = "n" + std::to_string(i);
        // Padding to 127 characters avoids truncation, and the number keeps the names distinct.
        // Only 200 names are used, so the characters run out before the 1126 slots do.
        name.resize(127, 'q');
        source += name + "\n";
    }
    write("long.hv", source);
    const ScanResult r = scanFile("long.hv");
    EXPECT_EQ(count(r.diagnostics, "Too many identifiers (characters)\n*** Processing aborted\n"),
              1u);
    EXPECT_TRUE(r.aborted);
}

TEST_F(ScannerRobust, MegabyteLineAndUnterminatedConstructs) {
    std::string line;
    for (int i = 0; i < 250000; ++i) line += "ab ";
    write("huge.hv", line + "\n'open $\n{ never closed\n");
    // The line alone gives 250000 tokens, more than the default limit of 200000.
    const ScanResult r = scanFile("huge.hv", "", nullptr, 1000000);
    EXPECT_EQ(count(r.tokens, "id(ab)"), 250000u);
    EXPECT_EQ(r.diagnostics,
              "Line 2 of huge.hv: String literal ends at end of line\n"
              "Line 3 of huge.hv: Comment ends at end of file\n");
}

TEST_F(ScannerRobust, ScanningAllocatesNothingPerToken) {
    std::string source;
    // Names repeat after 300, which keeps the identifier table from filling up.
    for (int i = 0; i < 2000; ++i)
        source += "var v" + std::to_string(i % 300) + " : integer := 16#" + std::to_string(i) +
                  " + 0FF#16; { c\n } 'text $N' $x % rest\n";
    write("big.hv", source);
    iopkg::IoPackage io;
    const int diagFile = io.openNamed("d.out", iopkg::Mode::write, iopkg::Kind::binary);
    Diagnostics diagnostics(io, diagFile);
    IdentifierTable ids;
    Scanner scanner(io, diagnostics, ids);
    scanner.setMainFile("big.hv");
    scanner.next();  // opens the file
    const long before = iopkg::testing::allocationCount();
    long tokens = 0;
    // Only next() and code() run between the two counter readings; describe() would allocate
    // strings.
    while (scanner.code() != Token::EndOfFile && tokens < 1000000) {
        scanner.next();
        ++tokens;
    }
    EXPECT_EQ(iopkg::testing::allocationCount() - before, 0);
    EXPECT_GT(tokens, 20000);
    scanner.closeAll();
}

}  // namespace
}  // namespace lexgram::testing
