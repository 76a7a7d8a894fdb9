// The I/O package: each operation over a table of inputs, text and binary translation, buffer
// boundaries, read/write patching, the exact failure lines, standard files and runPass.
#include "iopkg/iopkg.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/dos/scratch.h"

// Drives the I/O package through real files in a scratch directory and compares bytes, return
// values and failure lines with tables of expected results. Translation at buffer edges is checked
// against two deliberately plain models: one reads an already translated string, the other builds
// the expected output beside the package's own writes. A case closes its output before reading it
// back, because written bytes may still sit in the package's buffer. Standard files and exit
// statuses need a process of their own, so those tests start a small helper program with this
// environment and collect its output through files.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using iopkg::Kind;
using iopkg::Mode;

// Members are built in declaration order and destroyed in reverse, so the package goes away first,
// then the working directory guard, then the scratch directory. Keep that order: the tests open
// files by relative name such as "in" and read them back through `dir.path()`, which must mean the
// same place while the package is in use.
class IoPkg : public ::testing::Test {
protected:
    // Opens a fresh file holding `bytes` for reading.
    int input(const std::string& bytes, Kind kind) {
        // The same name "in" is written over on each call, so a caller closes the previous file
        // before asking for the next one.
        scratch::writeAll(dir.path() / "in", bytes);
        return io.openNamed("in", Mode::read, kind);
    }
    std::string contents(const std::string& name) { return scratch::readAll(dir.path() / name); }
    // The failure line of `action`, or "no failure".
    template <typename Action>
    std::string failure(Action action) {
        // Just IoError is turned into text; another exception leaves this function and fails the
        // test through GoogleTest. An action that ends normally yields "no failure", which differs
        // from the expected lines, so a missing throw shows up as a plain mismatch.
        try {
            action();
        } catch (const iopkg::IoError& e) {
            return e.line();
        }
        return "no failure";
    }

    scratch::Directory dir;
    scratch::WorkingDirectory cwd{dir.path()};
    iopkg::IoPackage io;
};

// Both sides of a comparison pass through this, so a difference in control characters or high
// bytes can be read in the failure message instead of disturbing the terminal.
std::string visible(const std::string& bytes) {
    std::string text;
    // The unsigned type matters where char is signed: byte 0xFF would otherwise arrive as -1, and
    // its number in the text would be negative.
    for (unsigned char c : bytes) {
        if (c >= 32 && c < 127)
            text += static_cast<char>(c);
        else
            text += "\\x" + std::to_string(c);
    }
    return text;
}

struct ReadCase {
    std::string bytes;
    Kind kind;
    std::string expected;  // the characters getChar hands back before the end
};

TEST_F(IoPkg, GetCharAndEndOfFile) {
    // Literals with "\x1a" followed by text are cut in two because a hex escape takes in as many
    // hex digits as follow: "\x1acd" would be one escape, not Ctrl-Z and "cd". As text, "a\rb\r\r"
    // gives "ab": a carriage return is dropped even without a line feed after it. The binary rows
    // come back unchanged, Ctrl-Z and NUL included.
    const ReadCase cases[] = {
        {"", Kind::text, ""},
        {"ab", Kind::text, "ab"},
        {"a\r\nb\r\n", Kind::text, "a\nb\n"},
        {"a\rb\r\r", Kind::text, "ab"},
        {"ab\x1a"
         "cd",
         Kind::text, "ab"},
        {"\x1a", Kind::text, ""},
        {"\r\r", Kind::text, ""},
        {"a\r\n\x1a\xff", Kind::binary, "a\r\n\x1a\xff"},
        {std::string("a\0b", 3), Kind::binary, std::string("a\0b", 3)},
        {"\r", Kind::binary, "\r"},
    };
    for (const ReadCase& c : cases) {
        // The loop asks endOfFile rather than testing getChar for 0, because the binary row "a\0b"
        // holds a real zero byte in its middle and would otherwise stop after 'a'.
        const int file = input(c.bytes, c.kind);
        std::string got;
        while (!io.endOfFile(file)) got += static_cast<char>(io.getChar(file));
        EXPECT_EQ(visible(got), visible(c.expected)) << visible(c.bytes);
        // Reading past the end gives 0 and may be repeated; the end stays the end afterwards.
        EXPECT_EQ(io.getChar(file), 0) << visible(c.bytes);
        EXPECT_TRUE(io.endOfFile(file)) << visible(c.bytes);
        io.close(file);
    }
    // 0xE9 must come back as 233. Were it passed through a signed char it would be -23, and a
    // caller comparing it with a character code would miss it.
    const int file = input("\xe9", Kind::text);
    EXPECT_EQ(io.getChar(file), 0xE9);  // characters above 127 come back positive
}

struct LineCase {
    std::string bytes;
    Kind kind;
    std::vector<std::string> pieces;
};

TEST_F(IoPkg, GetLine) {
    const std::string x126(126, 'x'), x127(127, 'x'), x200(200, 'x');
    // A piece holds at most 127 characters, line feed included. 126 x's and the line feed fit in
    // one piece; 127 x's fill it, so the line feed follows alone. 200 x's come as 127 and then 73
    // with the line feed, the carriage return taking no room.
    const LineCase cases[] = {
        {"", Kind::text, {}},
        {"abc\r\ndef", Kind::text, {"abc\n", "def"}},
        {"\n\n", Kind::text, {"\n", "\n"}},
        {x126 + "\n", Kind::text, {x126 + "\n"}},
        {x127 + "\n", Kind::text, {x127, "\n"}},
        {x200 + "\r\ny", Kind::text, {x127, std::string(73, 'x') + "\n", "y"}},
        {"ab\x1a\ncd\n", Kind::text, {"ab"}},
        {std::string("a\0b\r\n", 5), Kind::binary, {std::string("a\0b\r\n", 5)}},
    };
    for (const LineCase& c : cases) {
        const int file = input(c.bytes, c.kind);
        std::vector<std::string> pieces;
        // One place more than the longest piece, for the terminating NUL: with n = 127 the check
        // below looks at index 127, the last one.
        char buffer[iopkg::maxLineLength + 1];
        // A return of 0 means the end of the file. An empty line does not stop the loop, since its
        // line feed counts and n is 1. The piece is built from n, not up to the first NUL, because
        // a binary line may contain one.
        while (std::size_t n = io.getLine(file, buffer)) {
            EXPECT_EQ(buffer[n], '\0');
            pieces.emplace_back(buffer, n);
        }
        EXPECT_EQ(pieces, c.pieces) << visible(c.bytes);
        io.close(file);
    }
}

struct IntCase {
    std::string bytes;
    std::vector<std::pair<long, int>> values;  // value and the character handed back
    bool failsAfter;                           // one more getInt fails
};

TEST_F(IoPkg, GetInt) {
    // Leading blanks, tabs and line ends are skipped, but a sign must touch its digits: "+ 1"
    // fails. The character handed back is the one that ended the number, or 0 at the end of the
    // file, as for "+5"; after "007\r\n" it is the line feed, the carriage return being dropped.
    // 2147483648 is beyond 32 bits and still read, while twenty nines exceed a 64-bit long and are
    // refused.
    const IntCase cases[] = {
        {"  42x", {{42, 'x'}}, true},
        {"\n\t-7\n", {{-7, '\n'}}, true},
        {"+5", {{5, 0}}, true},
        {"12 34#", {{12, ' '}, {34, '#'}}, true},
        {"\r\n007\r\n", {{7, '\n'}}, true},
        {"32767 -32768 ", {{32767, ' '}, {-32768, ' '}}, true},
        {"2147483648 ", {{2147483648L, ' '}}, true},
        {"", {}, true},
        {"   ", {}, true},
        {"abc", {}, true},
        {"-", {}, true},
        {"+ 1", {}, true},
        {"99999999999999999999", {}, true},
    };
    for (const IntCase& c : cases) {
        scratch::writeAll(dir.path() / "n.txt", c.bytes);
        // The numbers of one case are read in turn from this one open file, so a row such as "12
        // 34#" also checks where the previous getInt left the reader.
        const int file = io.openNamed("n.txt", Mode::read);
        for (const auto& [value, next] : c.values) {
            // Starts at -1, which no row expects, so a getInt that leaves the variable untouched
            // is caught even where the expected character is 0.
            int handed = -1;
            EXPECT_EQ(io.getInt(file, handed), value) << visible(c.bytes);
            EXPECT_EQ(handed, next) << visible(c.bytes);
        }
        if (c.failsAfter) {
            int handed = 0;
            EXPECT_EQ(failure([&] { io.getInt(file, handed); }),
                      "** I/O error on file n.txt: invalid integer input")
                << visible(c.bytes);
        }
        io.close(file);
    }
}

// `write` is a plain function pointer, so the lambdas in the table can capture nothing and receive
// the package and the file number as arguments.
struct WriteCase {
    const char* label;
    Kind kind;
    void (*write)(iopkg::IoPackage&, int);
    std::string expected;
};

TEST_F(IoPkg, PutOperations) {
    // In text each line feed gains a carriage return even when one already stands before it:
    // "x\ny\r\n" becomes "x\r\ny\r\r\n". putInt counts the sign in the width, so -1 in width 3 is
    // " -1"; a number wider than its field is written whole, and a zero or negative width adds
    // nothing. The lowest 32-bit value is spelled as a subtraction because 2147483648 alone need
    // not fit a long.
    const WriteCase cases[] = {
        {"putChar", Kind::text,
         [](iopkg::IoPackage& p, int f) {
             p.putChar(f, 'a');
             p.putChar(f, '\n');
         },
         "a\r\n"},
        {"putChar", Kind::binary,
         [](iopkg::IoPackage& p, int f) {
             p.putChar(f, 'a');
             p.putChar(f, '\n');
         },
         "a\n"},
        {"putString", Kind::text, [](iopkg::IoPackage& p, int f) { p.putString(f, "x\ny\r\n"); },
         "x\r\ny\r\r\n"},
        {"putString", Kind::binary,
         [](iopkg::IoPackage& p, int f) { p.putString(f, std::string("x\n\0\x1a", 4)); },
         std::string("x\n\0\x1a", 4)},
        {"putInt", Kind::text, [](iopkg::IoPackage& p, int f) { p.putInt(f, 42, 5); }, "   42"},
        {"putInt", Kind::text, [](iopkg::IoPackage& p, int f) { p.putInt(f, -42, 2); }, "-42"},
        {"putInt", Kind::text, [](iopkg::IoPackage& p, int f) { p.putInt(f, -1, 3); }, " -1"},
        {"putInt", Kind::text, [](iopkg::IoPackage& p, int f) { p.putInt(f, 0, 0); }, "0"},
        {"putInt", Kind::text, [](iopkg::IoPackage& p, int f) { p.putInt(f, 7, -3); }, "7"},
        {"putInt", Kind::text, [](iopkg::IoPackage& p, int f) { p.putInt(f, -2147483647L - 1, 1); },
         "-2147483648"},
        {"putWord", Kind::binary,
         [](iopkg::IoPackage& p, int f) {
             // Words go out low byte first: 0x1234 as 34 12 and 0xFF00 as 00 FF. The text row
             // after this one shows that a word is not translated: 0x0D0A is written as LF CR with
             // no carriage return added.
             p.putWord(f, 0x1234);
             p.putWord(f, 0xFF00);
         },
         std::string("\x34\x12\x00\xff", 4)},
        {"putWord", Kind::text, [](iopkg::IoPackage& p, int f) { p.putWord(f, 0x0D0A); }, "\n\r"},
    };
    for (const WriteCase& c : cases) {
        // The cases share one output name, so this also relies on opening for writing to empty
        // what the previous case left there.
        const int file = io.openNamed("out", Mode::write, c.kind);
        c.write(io, file);
        io.close(file);
        EXPECT_EQ(visible(contents("out")), visible(c.expected))
            << c.label << (c.kind == Kind::text ? " text" : " binary");
    }
}

TEST_F(IoPkg, WriteEmptiesAndBoundFilesReopen) {
    // The old contents are longer than what is written next, so bytes left over from an opening
    // that did not empty the file would show behind "new".
    scratch::writeAll(dir.path() / "out", "old contents");
    const char* argv[] = {"pass", "out", "in"};
    // Argument numbers are file numbers: argument 0 is the program, so file 1 is "out" and can be
    // opened, closed and opened again in another mode under the same number.
    io.bindArguments(3, argv);
    io.open(1, Mode::write);
    io.putString(1, "new");
    io.close(1);
    EXPECT_EQ(contents("out"), "new");
    io.open(1, Mode::read);
    EXPECT_EQ(io.getChar(1), 'n');
    io.open(1, Mode::read);  // opening again starts again
    EXPECT_EQ(io.getChar(1), 'n');
    // File 1 is still open for reading here; removing does not ask for a close first.
    io.remove(1);
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

TEST_F(IoPkg, SeekAndReadWritePatch) {
    std::string program(20000, '.');
    // The path is nine characters long, so the file keeps its 20000 bytes. The read below starts
    // one past its drive letter, at 19401, and takes the remaining eight; the write then changes
    // just the byte at 19400.
    program.replace(19400, 9, "c:\\varisk");
    scratch::writeAll(dir.path() / "hvc.com", program);
    const int file = io.openNamed("hvc.com", Mode::readWrite, Kind::binary);
    io.seek(file, 19401);
    std::string path;
    for (int i = 0; i < 8; ++i) path += static_cast<char>(io.getChar(file));
    EXPECT_EQ(path, ":\\varisk");
    // The eight reads moved the position to 19409, so the seek back is needed before the drive
    // letter can be replaced.
    io.seek(file, 19400);
    io.putChar(file, 'D');
    io.close(file);
    program[19400] = 'D';
    EXPECT_EQ(contents("hvc.com"), program);

    // Without a seek, a write after reads lands where the reader stands, and a read after
    // writes sees what follows them.
    scratch::writeAll(dir.path() / "f", "0123456789");
    // The two reads leave the reader at offset 2, although the package may have taken in the whole
    // file by then. "AB" must therefore land on offsets 2 and 3, and the next read gives the '4'
    // behind them.
    const int f = io.openNamed("f", Mode::readWrite, Kind::binary);
    EXPECT_EQ(io.getChar(f), '0');
    EXPECT_EQ(io.getChar(f), '1');
    io.putString(f, "AB");
    EXPECT_EQ(io.getChar(f), '4');
    io.seek(f, 9);
    EXPECT_EQ(io.getChar(f), '9');
    io.close(f);
    EXPECT_EQ(contents("f"), "01AB456789");
}

TEST_F(IoPkg, MegabytesAcrossBufferBoundaries) {
    // Every byte value, with CR LF pairs and Ctrl-Z placed across 64 KB buffer boundaries.
    std::string bytes;
    // 7 and 256 have no common factor, so any 256 bytes in a row hold each value once. Three
    // megabytes make 48 buffers of 64 KB.
    for (int i = 0; i < 3 * 1024 * 1024; ++i) bytes += static_cast<char>((i * 7) % 256);
    const int out = io.openNamed("big", Mode::write, Kind::binary);
    for (char c : bytes) io.putChar(out, c);
    io.close(out);
    // Stops the test on a bad write, since reading the file back would then say nothing about the
    // reader.
    ASSERT_EQ(contents("big"), bytes);
    const int in = io.openNamed("big", Mode::read, Kind::binary);
    std::string back;
    while (!io.endOfFile(in)) back += static_cast<char>(io.getChar(in));
    io.close(in);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text; the other
    // large comparisons do the same.
    EXPECT_TRUE(back == bytes);

    // Offsets decide this text. The carriage return is byte 65535, the last of the first buffer,
    // and its line feed byte 65536, the first of the second. The b's run from 65537 to 131070, so
    // their line feed at 131071 ends the second buffer. The c's then fill up to 196606 and Ctrl-Z
    // at 196607 ends the third, leaving "tail" in a fourth that must not be seen.
    std::string text(65535, 'a');
    text += "\r\n";
    text += std::string(65534, 'b') + "\n" + std::string(65535, 'c') + "\x1a" + "tail";
    // Written as binary so that the bytes reach the file as laid out; a text file would add
    // carriage returns and shift the offsets.
    const int t = io.openNamed("text", Mode::write, Kind::binary);
    io.putString(t, text);
    io.close(t);
    const int r = io.openNamed("text", Mode::read, Kind::text);
    // Stopping at 0 is enough for this input, because the text has no zero byte.
    std::string read;
    while (int c = io.getChar(r)) read += static_cast<char>(c);
    EXPECT_TRUE(read == std::string(65535, 'a') + "\n" + std::string(65534, 'b') + "\n" +
                            std::string(65535, 'c'));
    io.close(r);

    const int w = io.openNamed("crlf", Mode::write, Kind::text);
    // A line takes six bytes once translated, and 65536 is 10922 times 6 plus 4, so the first 64
    // KB of output end between "line" and its carriage return and later ones end at other places
    // in a line.
    for (int i = 0; i < 100000; ++i) io.putString(w, "line\n");
    io.close(w);
    std::string expected;
    for (int i = 0; i < 100000; ++i) expected += "line\r\n";
    EXPECT_TRUE(contents("crlf") == expected);
}

// Has to follow the package's real buffer size. The cases below place their bytes at `block - 1`
// or `block`; with another size most would still pass without touching a buffer edge, while the
// getBlock pieces that stop at the buffer's end would no longer match.
constexpr std::size_t block = 64 * 1024;  // the package's buffer size

// What a reader of `bytes` sees: in a text file carriage returns are dropped and everything
// from the first Ctrl-Z on is gone.
std::string translated(const std::string& bytes, Kind kind) {
    // Binary files have no end mark and no dropped characters, so what is read is what is stored.
    if (kind == Kind::binary) return bytes;
    std::string text;
    for (char c : bytes) {
        if (c == '\x1a') break;
        if (c != '\r') text += c;
    }
    return text;
}

// The reads over an already translated text, the simple way.
struct ModelReader {
    // Holds text that has already been translated, so nothing below needs to know about carriage
    // returns, Ctrl-Z or buffers.
    std::string text;
    std::size_t pos = 0;
    // At the end it returns 0 and leaves `pos` alone, so repeated calls keep matching the package.
    int getChar() { return pos < text.size() ? static_cast<unsigned char>(text[pos++]) : 0; }
    std::string getLine() {
        std::size_t n = 0;
        // The line feed is counted before the loop stops, so it belongs to the piece: for
        // "ab\ncd", n becomes 3 and the piece is "ab\n". Without a line feed the loop ends at 127
        // characters or at the end of the text.
        while (n < iopkg::maxLineLength && pos + n < text.size())
            if (text[pos + n++] == '\n') break;
        // The position moves first, so the piece is cut from `pos - n`; at the end n is 0 and the
        // result is empty.
        pos += n;
        return text.substr(pos - n, n);
    }
    bool endOfFile() const { return pos == text.size(); }
};

TEST_F(IoPkg, ReadsAcrossRefillsMatchTheSimpleReader) {
    // Carriage returns, line feeds and Ctrl-Z at the last and first places of a buffer, and
    // lines longer than 127 cut across a refill (the filler is one long line). Each input is
    // read by getChar alone, by getLine alone, and by a mix with endOfFile, as text and as
    // binary; every result is compared with the simple reader's.
    const auto at = [](std::size_t offset, const std::string& tail) {
        // The offset is that of the tail's first byte: `at(block - 1, "\r\nab\n")` puts the
        // carriage return at 65535, the last place of the first buffer, and the line feed at the
        // start of the second.
        return std::string(offset, 'x') + tail;
    };
    // The 100 pairs take 200 bytes from 50 before the buffer's end, so 25 pairs lie in the first
    // buffer and 75 in the second, and dropped characters occur on both sides of the refill within
    // one line.
    std::string crsInLongLine = at(block - 50, "");
    for (int i = 0; i < 100; ++i) crsInLongLine += "a\r";
    crsInLongLine += "\nend";
    const std::pair<const char*, std::string> cases[] = {
        {"CR LF across a refill", at(block - 1, "\r\nab\n")},
        {"CR ends a buffer, text follows", at(block - 1, "\rab\n")},
        {"CR CR LF across a refill", at(block - 1, "\r\r\nz")},
        {"LF ends a buffer", at(block - 1, "\nab")},
        {"LF begins a buffer", at(block, "\nab")},
        {"Ctrl-Z begins a buffer", at(block,
                                      "\x1a"
                                      "after\n")},
        {"Ctrl-Z ends a buffer", at(block - 1,
                                    "\x1a"
                                    "after\n")},
        {"CR, then Ctrl-Z in the next buffer", at(block - 1,
                                                  "\r\x1a"
                                                  "after")},
        {"ends in CR", at(block - 1, "\r")},
        {"a buffer of CRs", std::string(block + 10, '\r') + "q\n"},
        {"CRs inside a long line across a refill", crsInLongLine},
        {"short lines over two refills",
         [] {
             std::string s;
             // Lines of 0 to 12 letters, every third ending in a bare line feed and the others in
             // CR LF, so line ends meet the two refills without being placed by hand.
             for (int i = 0; s.size() < 2 * block + 1000; ++i)
                 s += std::string(i % 13, 'a' + i % 26) + (i % 3 ? "\r\n" : "\n");
             return s;
         }()},
    };
    for (const auto& [label, bytes] : cases) {
        for (Kind kind : {Kind::text, Kind::binary}) {
            // Way 0 is getChar alone, way 1 getLine alone, way 2 the mix; the file is written and
            // opened anew for each, so no way inherits another's position.
            for (int way = 0; way < 3; ++way) {
                const int file = input(bytes, kind);
                ModelReader model{translated(bytes, kind)};
                std::string got, expected;  // transcripts of every result
                // The model decides when to stop, so a package that ends too early or too late
                // gives a different transcript instead of a loop without end. The second condition
                // allows one more step after the end when the step number is a multiple of four,
                // which also compares a read at the end of the file.
                for (int step = 0; !model.endOfFile() || step % 4 == 0; ++step) {
                    // The mix goes round in fours: getChar, getLine, endOfFile, getChar. Asking
                    // for the end between two reads shows that the question itself takes nothing
                    // from the input.
                    const int op = way < 2 ? way : step % 4;
                    if (op == 0 || op == 3) {
                        got += std::to_string(io.getChar(file)) + ",";
                        expected += std::to_string(model.getChar()) + ",";
                    } else if (op == 1) {
                        char buffer[iopkg::maxLineLength + 1];
                        const std::size_t n = io.getLine(file, buffer);
                        // The terminator is part of the transcript, so a missing NUL shows as a
                        // difference from the model's "|". At the end of the file n is 0 and
                        // `buffer[0]` must be NUL too.
                        got +=
                            std::string(buffer, n) + (buffer[n] == '\0' ? "|" : "<unterminated>");
                        expected += model.getLine() + "|";
                    } else {
                        got += io.endOfFile(file) ? "E" : "-";
                        expected += model.endOfFile() ? "E" : "-";
                    }
                }
                EXPECT_TRUE(io.endOfFile(file));
                EXPECT_EQ(io.getChar(file), 0);
                // The transcripts can run to hundreds of thousands of characters, so a failure
                // reports just the first place where they part.
                const auto differs =
                    std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
                EXPECT_TRUE(got == expected)
                    << label << (kind == Kind::text ? " text" : " binary") << ", way " << way
                    << ", transcripts differ at " << (differs.first - got.begin());
                io.close(file);
            }
        }
    }
}

TEST_F(IoPkg, GetBlock) {
    // The pieces that getBlock hands back, one call each, until it returns 0: translation
    // inside a piece and at its ends, and pieces that stop at the end of the package's buffer
    // rather than read again.
    struct BlockCase {
        const char* label;
        std::string bytes;
        Kind kind;
        // The most characters one call may hand back. It counts translated characters, so dropped
        // carriage returns take no room.
        std::size_t capacity;
        std::vector<std::string> pieces;
    };
    // One short of a buffer, so the byte put after it is the last of the first buffer and the one
    // after that begins the second.
    const std::string x = std::string(block - 1, 'x');
    // With capacity 2, "ab\r\ncd\r\r\ne\r" gives "ab", "\nc", "d\n" and "e". A piece may be
    // shorter than asked: 65535 x's and CR fill the buffer, so that call returns 65535 characters
    // and the line feed waits for the next. Yet 0 must mean the end, so a whole buffer of carriage
    // returns has to be passed over within one call until "q\n" is found.
    const BlockCase cases[] = {
        {"empty", "", Kind::text, 10, {}},
        {"CR dropped inside", "abc\r\ndef", Kind::text, 100, {"abc\ndef"}},
        {"CR dropped at piece ends", "ab\r\ncd\r\r\ne\r", Kind::text, 2, {"ab", "\nc", "d\n", "e"}},
        {"only CRs", "\r\r\r", Kind::text, 4, {}},
        {"Ctrl-Z ends the text", "ab\x1a\ncd\x1a", Kind::text, 100, {"ab"}},
        {"Ctrl-Z right after a full piece",
         "ab\x1a"
         "cd",
         Kind::text,
         2,
         {"ab"}},
        {"Ctrl-Z first",
         "\x1a"
         "ab",
         Kind::text,
         100,
         {}},
        {"binary untranslated",
         "a\r\n\x1a"
         "b",
         Kind::binary,
         3,
         {"a\r\n",
          "\x1a"
          "b"}},
        {"CR at the end of the buffer", x + "\r\nab\n", Kind::text, block, {x, "\nab\n"}},
        {"CR then Ctrl-Z across a refill",
         x + "\r\x1a"
             "after",
         Kind::text,
         block,
         {x}},
        {"Ctrl-Z begins the next buffer",
         x + "y\x1a"
             "after",
         Kind::text,
         2 * block,
         {x + "y"}},
        {"a buffer of CRs", std::string(block + 10, '\r') + "q\n", Kind::text, block, {"q\n"}},
        {"buffer end inside a piece", x + "yz", Kind::binary, 2 * block, {x + "y", "z"}},
    };
    for (const BlockCase& c : cases) {
        const int file = input(c.bytes, c.kind);
        std::vector<std::string> pieces;
        std::string buffer(c.capacity, '\0');
        while (std::size_t n = io.getBlock(file, buffer.data(), c.capacity)) {
            // Checked with ASSERT because the next line reads n characters from the buffer; a
            // count above the capacity would run past it.
            ASSERT_LE(n, c.capacity) << c.label;
            pieces.emplace_back(buffer.data(), n);
        }
        EXPECT_TRUE(pieces == c.pieces) << c.label;
        EXPECT_TRUE(io.endOfFile(file)) << c.label;
        EXPECT_EQ(io.getBlock(file, buffer.data(), c.capacity), 0u) << c.label;
        io.close(file);
    }
    // After the other reads, from where they stopped.
    const int file = input("ab\r\ncd\r\nef", Kind::text);
    char line[iopkg::maxLineLength + 1];
    char buffer[8];
    EXPECT_EQ(io.getChar(file), 'a');
    // A capacity of 0 returns 0 without being at the end, and takes nothing: the following call
    // still begins with 'b'.
    EXPECT_EQ(io.getBlock(file, buffer, 0), 0u);
    // The input here is "b\r\n"; the carriage return is dropped inside the piece, so two
    // characters of room cover three raw bytes.
    EXPECT_EQ(std::string(buffer, io.getBlock(file, buffer, 2)), "b\n");
    EXPECT_EQ(std::string(line, io.getLine(file, line)), "cd\n");
    EXPECT_EQ(std::string(buffer, io.getBlock(file, buffer, sizeof buffer)), "ef");
    io.close(file);
}

// Writes to the package and to the simple model of its translation at once.
struct ModelWriter {
    // A reference, so the package must outlive the model. Writing through both at once keeps the
    // expected bytes in step with the calls, including their order.
    iopkg::IoPackage& io;
    int file;
    // Set by the caller to match the kind the file was opened with; it decides whether the model
    // puts a carriage return before a line feed.
    bool text;
    std::string model;
    void string(const std::string& s) {
        io.putString(file, s);
        for (char c : s) {
            if (text && c == '\n') model += '\r';
            model += c;
        }
    }
    void plain(const std::string& s) {  // no line feed in it, so no translation
        io.putPlain(file, s);
        model += s;
    }
    void character(char c) {
        io.putChar(file, c);
        if (text && c == '\n') model += '\r';
        model += c;
    }
    void fill(std::size_t count) {  // by putChar, so by its inline path
        // Letters alone, so nothing is translated and `fill(block - 1)` on a new file leaves
        // exactly one free byte in the buffer in both kinds.
        for (std::size_t i = 0; i < count; ++i) character(static_cast<char>('a' + i % 26));
    }
    void integer(long value, int width) {
        io.putInt(file, value, width);
        const std::string digits = std::to_string(value);
        // The length is made an int so that the comparison is signed; against an unsigned length a
        // negative width would count as a huge one. Past the test the difference is positive: 3 in
        // width 2 gets one space.
        if (static_cast<int>(digits.size()) < width) model.append(width - digits.size(), ' ');
        model += digits;
    }
    void word(std::uint16_t w) {
        io.putWord(file, w);
        // Low byte first and without translation, even when a byte equals a line feed.
        model += static_cast<char>(w & 0xFF);
        model += static_cast<char>(w >> 8);
    }
};

// Runs one case of writes into a text and a binary file and compares each with its model.
class IoPkgWrites : public IoPkg {
protected:
    // Runs the same writes as text and as binary, so a case shows both that line feeds are
    // expanded in one and that they are left alone in the other.
    void writeBothKinds(const char* label, void (*write)(ModelWriter&)) {
        for (Kind kind : {Kind::text, Kind::binary}) {
            const int file = io.openNamed("out", Mode::write, kind);
            ModelWriter w{io, file, kind == Kind::text, ""};
            write(w);
            // The close has to come before the comparison: it sends out what is still buffered.
            io.close(file);
            EXPECT_TRUE(contents("out") == w.model)
                << label << (kind == Kind::text ? " text" : " binary");
        }
    }
};

TEST_F(IoPkgWrites, WritesAcrossFlushesMatchTheSimpleWriter) {
    std::string longText;
    // Lines of 0 to 199 letters, going on until the text passes three buffers, so one putString
    // call has to cross several flushes while expanding line feeds of uneven spacing.
    for (std::size_t i = 0; longText.size() < 3 * block; ++i)
        longText += std::string(i % 200, 'q') + "\n";
    // Offsets 65535 and 131072 count in the text before translation: the last byte of its first 64
    // KB and the first byte of its third.
    longText[block - 1] = '\n';
    longText[2 * block] = '\n';
    const std::pair<const char*, void (*)(ModelWriter&)> cases[] = {
        {"putString LF at the buffer end",
         [](ModelWriter& w) {
             // One free byte is left. As text the line feed needs two, CR and LF, so the pair
             // cannot fit in what remains; as binary it fills the buffer exactly. The 'z' then
             // shows that writing goes on at the right place.
             w.fill(block - 1);
             w.string("\n");
             w.string("z");
         }},
        {"putChar LF at the buffer end",
         [](ModelWriter& w) {
             // The same position as the case before, but reached through putChar, which has a path
             // of its own for single characters.
             w.fill(block - 1);
             w.character('\n');
             w.character('z');
         }},
        {"LF one before the buffer end",
         [](ModelWriter& w) {
             // Two bytes are free: 'a' takes one, and in text the CR LF after it needs two where
             // one is left.
             w.fill(block - 2);
             w.string("a\nb\n");
         }},
        {"text longer than the buffer",
         [](ModelWriter& w) {
             w.fill(7);
             w.string(std::string(2 * block + 3, 'L'));
         }},
        {"putInt wider than the buffer",
         [](ModelWriter& w) {
             w.fill(block - 5);
             // The width is 65545, so 65542 spaces stand before "-12": the padding alone is longer
             // than the buffer, and it starts with five bytes free.
             w.integer(-12, block + 9);
             w.integer(3, 2);
         }},
        {"putWord across the buffer end",
         [](ModelWriter& w) {
             w.fill(block - 1);
             // The low byte 0D takes the last place and 0A starts the next buffer. The bytes look
             // like a line end but must stay as they are, and so must the 0A that opens the next
             // word.
             w.word(0x0A0D);
             w.word(0x1A0A);
             w.fill(3);
         }},
        {"empty putString",
         [](ModelWriter& w) {
             w.string("");
             w.string(std::string());
             w.fill(2);
         }},
        {"many lines",
         [](ModelWriter& w) {
             // A line is 5 + 6 + 1 = 12 characters, so 40000 of them make 480000 bytes in binary
             // and 520000 as text, mixing three kinds of put over several flushes.
             for (int i = 0; i < 40000; ++i) {
                 w.string("line ");
                 w.integer(i, 6);
                 w.character('\n');
             }
         }},
    };
    for (const auto& [label, write] : cases) writeBothKinds(label, write);
    // Done apart from the table because its lambdas are function pointers and cannot capture
    // `longText`.
    const int file = io.openNamed("out", Mode::write, Kind::text);
    ModelWriter w{io, file, true, ""};
    w.string(longText);
    io.close(file);
    EXPECT_TRUE(contents("out") == w.model) << "LF at both buffer ends";
}

TEST_F(IoPkgWrites, PutPlainAcrossFlushes) {
    const std::pair<const char*, void (*)(ModelWriter&)> cases[] = {
        {"first put of the file",
         [](ModelWriter& w) {
             // The first write to a new file is a plain put, so it cannot count on an earlier call
             // having made the buffer ready.
             w.plain("abc");
             w.string("\n");
             w.plain("d");
         }},
        {"across the buffer end",
         [](ModelWriter& w) {
             // Two bytes are free for four characters, so the put has to be split or preceded by a
             // flush.
             w.fill(block - 2);
             w.plain("wxyz");
             w.string("\n");
         }},
        {"exactly to the buffer end",
         [](ModelWriter& w) {
             // The three characters fill the buffer to its last byte, and the lone carriage return
             // must then open the next one unchanged.
             w.fill(block - 3);
             w.plain("xyz");
             w.plain("\r");
         }},
        {"longer than the buffer",
         [](ModelWriter& w) {
             w.fill(5);
             w.plain(std::string(block + 7, 'P'));
             w.fill(2);
         }},
        {"empty",
         [](ModelWriter& w) {
             w.plain("");
             w.fill(1);
             w.plain("");
         }},
    };
    for (const auto& [label, write] : cases) writeBothKinds(label, write);
    // After a read, the put goes where the reader stands.
    scratch::writeAll(dir.path() / "rw", "0123456789");
    // The read leaves the position at 1, so "AB" replaces offsets 1 and 2 and the next read gives
    // '3'.
    const int file = io.openNamed("rw", Mode::readWrite, Kind::binary);
    EXPECT_EQ(io.getChar(file), '0');
    io.putPlain(file, "AB");
    EXPECT_EQ(io.getChar(file), '3');
    io.close(file);
    EXPECT_EQ(contents("rw"), "0AB3456789");
}

TEST_F(IoPkg, ReadWriteTurnsWithInlinePaths) {
    // Each turn from reading to writing goes back to where the reader stands, in raw bytes
    // (carriage returns included); each turn from writing to reading sees what follows.
    struct TurnCase {
        Kind kind;
        std::string bytes;
        // Does the whole sequence of reads and writes on one open file; what it reads goes into
        // the string, and the file's final bytes are checked separately.
        void (*turns)(iopkg::IoPackage&, int, std::string&);  // appends what it reads
        std::string read;
        std::string after;
    };
    const TurnCase cases[] = {
        {Kind::binary, "0123456789",
         [](iopkg::IoPackage& p, int f, std::string& r) {
             // After '0' is read, A and B go to offsets 1 and 2 and the word 0x4443 adds "CD" at 3
             // and 4. The read gives '5' at offset 5, E lands on 6, and endOfFile, which is also a
             // turn to reading, finds '7' and answers no.
             r += static_cast<char>(p.getChar(f));
             p.putChar(f, 'A');
             p.putChar(f, 'B');
             p.putWord(f, 0x4443);
             r += static_cast<char>(p.getChar(f));
             p.putChar(f, 'E');
             r += p.endOfFile(f) ? "E" : "-";
         },
         "05-", "0ABCD5E789"},
        {Kind::text, "ab\r\ncd\r\nef",
         [](iopkg::IoPackage& p, int f, std::string& r) {
             char line[iopkg::maxLineLength + 1];
             // The line reads as three characters but covers four raw bytes, so X must land on
             // offset 4, over the 'c'. After 'd' at 5, the line feed goes out as CR LF over
             // offsets 6 and 7, and the next read gives 'e' at 8.
             r += std::string(line, p.getLine(f, line));
             p.putChar(f, 'X');
             r += static_cast<char>(p.getChar(f));
             p.putString(f, "\n");
             r += static_cast<char>(p.getChar(f));
         },
         "ab\nde", "ab\r\nXd\r\nef"},
    };
    for (const TurnCase& c : cases) {
        scratch::writeAll(dir.path() / "rw", c.bytes);
        const int file = io.openNamed("rw", Mode::readWrite, c.kind);
        std::string read;
        c.turns(io, file, read);
        io.close(file);
        EXPECT_EQ(visible(read), visible(c.read)) << visible(c.bytes);
        EXPECT_EQ(visible(contents("rw")), visible(c.after)) << visible(c.bytes);
    }
}

TEST_F(IoPkg, Names) {
    const std::string longName(70, 'n');
    // Four arguments with the program's name: file 2 is bound to an empty one and file 3 to one of
    // 70 characters, whose name is kept to its first 63.
    const char* argv[] = {"pass", "a.hv", "", longName.c_str()};
    io.bindArguments(4, argv);
    EXPECT_EQ(io.name(-2), "stdinput");
    EXPECT_EQ(io.name(-1), "stdoutput");
    EXPECT_EQ(io.name(0), "stderror");
    EXPECT_EQ(io.name(1), "a.hv");
    EXPECT_EQ(io.name(2), "");
    EXPECT_EQ(io.name(3), std::string(63, 'n'));
    EXPECT_EQ(io.name(4), "");
    EXPECT_EQ(io.name(9), "");
    EXPECT_EQ(io.name(10), "");
    EXPECT_EQ(io.name(-3), "");
    EXPECT_EQ(io.name(1000), "");
    scratch::writeAll(dir.path() / "x", "");
    // Files opened by name are numbered from 10, after the numbers for arguments. The same file
    // may be open twice, each opening with a number of its own, and a closed number is given out
    // again before a higher one.
    EXPECT_EQ(io.openNamed("x", Mode::read), 10);
    EXPECT_EQ(io.openNamed("x", Mode::read), 11);
    io.close(10);
    EXPECT_EQ(io.openNamed("x", Mode::read), 10);  // the lowest free number
}

struct FailureCase {
    const char* label;
    void (*action)(iopkg::IoPackage&);
    std::string line;
};

TEST_F(IoPkg, FailureLines) {
    scratch::writeAll(dir.path() / "r.txt", "abc");
    fs::create_directory(dir.path() / "adir");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    // One character more than the 63 that are kept, the shortest argument that is cut.
    const std::string longArgument(64, 'L');
    // The line names the file as the caller gave it, backslash included, and says (null) where
    // there is no name: an absent or empty argument, or a number outside the range. A closed file
    // keeps its name for the message. Using a file in the wrong direction gives the same line as
    // using a closed one.
    const FailureCase cases[] = {
        {"missing argument", [](iopkg::IoPackage& p) { p.open(5, Mode::read); },
         "** I/O error on file (null): unable to open file"},
        {"empty argument", [](iopkg::IoPackage& p) { p.open(2, Mode::read); },
         "** I/O error on file (null): unable to open file"},
        {"missing file", [](iopkg::IoPackage& p) { p.open(1, Mode::read); },
         "** I/O error on file missing.hv: unable to open file"},
        {"read/write of a missing file",
         [](iopkg::IoPackage& p) { p.openNamed("nope", Mode::readWrite); },
         "** I/O error on file nope: unable to open file"},
        {"directory", [](iopkg::IoPackage& p) { p.openNamed("adir", Mode::read); },
         "** I/O error on file adir: unable to open file"},
        {"no such directory", [](iopkg::IoPackage& p) { p.openNamed("nodir\\x", Mode::write); },
         "** I/O error on file nodir\\x: unable to open file"},
        {"argument cut at 63", [](iopkg::IoPackage& p) { p.open(3, Mode::write); },
         "** I/O error on file " + std::string(63, 'L') + ": unable to open file"},
        {"unopened bound file", [](iopkg::IoPackage& p) { p.getChar(1); },
         "** I/O error on file missing.hv: operation on closed file"},
        {"number out of range", [](iopkg::IoPackage& p) { p.putChar(42, 'x'); },
         "** I/O error on file (null): operation on closed file"},
        {"negative number", [](iopkg::IoPackage& p) { p.getChar(-3); },
         "** I/O error on file (null): operation on closed file"},
        {"closed twice",
         [](iopkg::IoPackage& p) {
             // The number is still tied to its name after the first close, which is why the second
             // can report r.txt.
             int f = p.openNamed("r.txt", Mode::read);
             p.close(f);
             p.close(f);
         },
         "** I/O error on file r.txt: operation on closed file"},
        {"write to a read file",
         [](iopkg::IoPackage& p) { p.putChar(p.openNamed("r.txt", Mode::read), 'x'); },
         "** I/O error on file r.txt: operation on closed file"},
        {"read of a written file",
         [](iopkg::IoPackage& p) { p.getChar(p.openNamed("w.txt", Mode::write)); },
         "** I/O error on file w.txt: operation on closed file"},
        {"read of standard output", [](iopkg::IoPackage& p) { p.getChar(iopkg::stdOutput); },
         "** I/O error on file stdoutput: operation on closed file"},
        {"write to standard input", [](iopkg::IoPackage& p) { p.putString(iopkg::stdInput, "x"); },
         "** I/O error on file stdinput: operation on closed file"},
        {"closed standard error",
         [](iopkg::IoPackage& p) {
             p.close(iopkg::stdError);
             p.putChar(iopkg::stdError, 'x');
         },
         "** I/O error on file stderror: operation on closed file"},
        {"bad integer",
         [](iopkg::IoPackage& p) {
             int n;
             p.getInt(p.openNamed("r.txt", Mode::read), n);
         },
         "** I/O error on file r.txt: invalid integer input"},
        {"21 named files",
         [](iopkg::IoPackage& p) {
             // The bound is 20 and the loop includes it, so 21 files are opened, f0 to f19 taking
             // the free numbers and f20 finding none.
             for (int i = 0; i <= iopkg::lastFile - iopkg::lastBoundFile; ++i)
                 p.openNamed("f" + std::to_string(i), Mode::write);
         },
         "** I/O error on file f20: too many assigned files"},
        {"delete of a missing file", [](iopkg::IoPackage& p) { p.remove(1); },
         "** I/O error on file missing.hv: delete failed"},
        {"delete of the null device",
         [](iopkg::IoPackage& p) { p.remove(p.openNamed("nul", Mode::read)); },
         "** I/O error on file nul: delete failed"},
        {"delete of an unnamed file", [](iopkg::IoPackage& p) { p.remove(2); },
         "** I/O error on file (null): delete failed"},
        {"delete of a standard file", [](iopkg::IoPackage& p) { p.remove(iopkg::stdOutput); },
         "** I/O error on file stdoutput: delete failed"},
        {"write failure",
         [](iopkg::IoPackage& p) {
             // On Linux a write to /dev/full fails for lack of space, which gives a write failure
             // without filling a disk.
             int f = p.openNamed("/dev/full", Mode::write);
             p.putChar(f, 'x');
             p.close(f);
         },
         "** I/O error on file /dev/full: write failed"},
        {"flush failure",
         [](iopkg::IoPackage& p) {
             // The file is left open on purpose: flushAll has to send out its buffered character
             // and report the failure under that file's name.
             p.putChar(p.openNamed("/dev/full", Mode::write), 'x');
             p.flushAll();
         },
         "** I/O error on file /dev/full: write failed"},
        {"negative seek", [](iopkg::IoPackage& p) { p.seek(p.openNamed("r.txt", Mode::read), -1); },
         "** I/O error on file r.txt: seek failed"},
        // What is read is a regular file or the null device; nothing else opens, and a named
        // pipe without a writer is refused at once instead of waiting.
        {"named pipe read", [](iopkg::IoPackage& p) { p.openNamed("fifo", Mode::read); },
         "** I/O error on file fifo: unable to open file"},
        {"named pipe read/write", [](iopkg::IoPackage& p) { p.openNamed("fifo", Mode::readWrite); },
         "** I/O error on file fifo: unable to open file"},
        {"named pipe write without a reader",
         [](iopkg::IoPackage& p) { p.openNamed("fifo", Mode::write); },
         "** I/O error on file fifo: unable to open file"},
        {"endless device", [](iopkg::IoPackage& p) { p.openNamed("/dev/zero", Mode::read); },
         "** I/O error on file /dev/zero: unable to open file"},
        {"bound named pipe", [](iopkg::IoPackage& p) { p.open(4, Mode::read); },
         "** I/O error on file fifo: unable to open file"},
    };
    for (const FailureCase& c : cases) {
        // A new package for each case, since the cases use up numbers, close standard error or
        // leave files open, and none of that may reach the next.
        iopkg::IoPackage fresh;
        // Files 1 to 4 are the missing file, the empty argument, the argument that is too long and
        // the named pipe; file 5 has no argument at all.
        const char* argv[] = {"pass", "missing.hv", "", longArgument.c_str(), "fifo"};
        fresh.bindArguments(5, argv);
        EXPECT_EQ(failure([&] { c.action(fresh); }), c.line) << c.label;
    }
    // Opening the cut argument for writing must fail rather than create a file under the shortened
    // name.
    EXPECT_FALSE(fs::exists(dir.path() / std::string(63, 'L')));
    EXPECT_EQ(iopkg::IoError("", "delete failed").line(),
              "** I/O error on file (null): delete failed");
}

// An output to be replaced that cannot be opened fails with its file's I/O line; what was there
// stays as it was, and no temporary file is left beside it.
TEST_F(IoPkg, ReplacedOutputRefusals) {
    fs::create_directory(dir.path() / "adir");
    scratch::writeAll(dir.path() / "ro.txt", "kept");
    // Replacing a file by renaming needs write permission on its directory, not on the file, so a
    // read-only file is refused only if the package looks at the file itself.
    fs::permissions(dir.path() / "ro.txt", fs::perms::owner_read);
    const std::string longArgument(64, 'L');
    // Files 1 to 5 in order; the table's 6 is past the last argument, and 10 belongs to the
    // numbers for files opened by name, which cannot be opened this way.
    const char* argv[] = {"pass", "adir", "nodir\\x", "ro.txt", "", longArgument.c_str()};
    struct Case {
        int file;
        std::string line;
    };
    std::vector<Case> cases = {
        {1, "** I/O error on file adir: unable to open file"},     // a directory
        {2, "** I/O error on file nodir\\x: unable to open file"},  // no room for a temporary
        {4, "** I/O error on file (null): unable to open file"},   // an empty argument
        {5, "** I/O error on file " + std::string(63, 'L') + ": unable to open file"},  // cut
        {6, "** I/O error on file (null): unable to open file"},   // a missing argument
        {10, "** I/O error on file (null): unable to open file"},  // not a bound file
    };
    if (::geteuid() != 0)  // root may write any file
        cases.push_back({3, "** I/O error on file ro.txt: unable to open file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        iopkg::IoPackage fresh;
        fresh.bindArguments(6, argv);
        EXPECT_EQ(failure([&] { fresh.openReplacing(c.file); }), c.line);
        EXPECT_EQ(fresh.temporaries().size(), 0u);
        EXPECT_TRUE(fs::is_directory(dir.path() / "adir"));
        EXPECT_TRUE(fs::is_empty(dir.path() / "adir"));
        EXPECT_EQ(contents("ro.txt"), "kept");
        // Counted while the package is still alive, so a temporary file that merely waits for its
        // destructor to remove it would be found as well.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++entries;
        EXPECT_EQ(entries, 2u);  // adir and ro.txt: no temporary file, no new file
    }
}

// Runs the iopass program with standard input from `input`; standard output and error are
// collected.
struct PassResult {
    // The exit status, or -1 if the program could not be started or did not end by itself; no case
    // expects -1.
    int status;
    std::string out;
    std::string err;
};

// Takes the arguments by value because the program's path is put in front of them and their
// characters are handed on as modifiable pointers.
PassResult runIoPass(const scratch::Directory& dir, std::vector<std::string> arguments,
                     const std::string& input) {
    scratch::writeAll(dir.path() / "stdin", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input, output and error are files instead of pipes, so the child cannot block on a
    // full pipe and nothing has to be read while it runs.
    const std::string in = dir / "stdin", out = dir / "stdout", err = dir / "stderr";
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    arguments.insert(arguments.begin(), HV_IOPASS);
    std::vector<char*> argv;
    // Pointers are taken after the insert above, which may move the strings; `arguments` must not
    // change again before the program is started. The null pointer added next ends the list, as
    // posix_spawn requires.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, HV_IOPASS, &actions, nullptr, argv.data(), environ) == 0) {
        // Waiting first makes the output files complete before they are read below.
        waitpid(child, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return {status, scratch::readAll(out), scratch::readAll(err)};
}

TEST_F(IoPkg, StandardFilesAndRunPass) {
    struct PassCase {
        std::vector<std::string> arguments;
        std::string input;
        PassResult expected;
    };
    // "copy" shows both translations at once: input is cut at Ctrl-Z and loses its carriage
    // returns, output gains them. "open" fails after writing, yet "partial" must still come out
    // and the status be 1. "full" ends its own work with 0, but the failing last flush turns that
    // into status 1 and a line on standard error. "status" passes the body's own value through.
    const PassCase cases[] = {
        {{"copy"},
         "a\r\nb\nc\x1a"
         "after",
         {0, "a\r\nb\r\nc", ""}},
        {{"open", "missing.hv"},
         "",
         {1, "partial\r\n", "** I/O error on file missing.hv: unable to open file\n"}},
        {{"open"}, "", {1, "partial\r\n", "** I/O error on file (null): unable to open file\n"}},
        {{"full"}, "", {1, "", "** I/O error on file /dev/full: write failed\n"}},
        {{"prompt"}, "yes\n", {0, "reply? yes\r\n", ""}},
        {{"status", "3"}, "", {3, "", ""}},
    };
    for (const PassCase& c : cases) {
        const PassResult result = runIoPass(dir, c.arguments, c.input);
        const std::string label =
            c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : "");
        EXPECT_EQ(result.status, c.expected.status) << label;
        EXPECT_EQ(visible(result.out), visible(c.expected.out)) << label;
        // Compared without escaping: the failure line ends in a bare line feed, unlike the CR LF
        // of standard output.
        EXPECT_EQ(result.err, c.expected.err) << label;
    }
}

}  // namespace
