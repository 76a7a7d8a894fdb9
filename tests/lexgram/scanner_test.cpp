// Scanner cases on one source file: each row is a source text, the tokens it gives after the
// opening file(t.hv) L1 and before EOF, and the diagnostics, as "LINE: message" standing for
// the line "Line LINE of t.hv: message".
#include <string>
#include <vector>

#include "tests/lexgram/scanner_printer.h"

namespace lexgram::testing {
namespace {

// Checks the scanner against tables of small sources, then the integer conversion by itself. Each
// ScannerCases test hands its rows to check(), which writes the source to t.hv, scans it with
// scanFile() and compares the complete token and diagnostic texts, so a missing, extra or
// reordered item fails the row. Rows do not affect one another: t.hv and the diagnostics file are
// rewritten and the identifier table is new for each. The ConvertInteger tests need no file; they
// compare convertInteger() with fixed values and with byDigits(), a plain model of the same
// arithmetic.
struct Case {
    std::string source;
    std::string tokens;
    std::vector<std::string> diagnostics;
};

std::string lines(const std::vector<std::string>& ds) {
    std::string out;
    for (const std::string& d : ds) {
        const auto colon = d.find(": ");
        out += "Line " + d.substr(0, colon) + " of t.hv" + d.substr(colon) + "\n";
    }
    return out;
}

std::string printable(const std::string& s) {
    std::string out;
    // Reading the bytes as unsigned char puts those above 127 in the escaped branch whether or not
    // plain char is signed.
    for (unsigned char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c < 32 || c > 126)
            out += "\\x" + std::to_string(c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

void check(const Case& c, ScratchDir& dir) {
    (void)dir;
    SCOPED_TRACE("source: \"" + printable(c.source) + "\"");
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before scanFile() opens it. Binary mode keeps "\r\n", NUL and Ctrl-Z as the row gives them.
    std::ofstream("t.hv", std::ios::binary) << c.source;
    const ScanResult r = scanFile("t.hv");
    // The blank is added only when the row has tokens; an empty row expects "file(t.hv) L1 EOF"
    // with single blanks.
    const std::string expected =
        "file(t.hv) L1" + (c.tokens.empty() ? "" : " " + c.tokens) + " EOF";
    EXPECT_EQ(r.tokens, expected);
    EXPECT_EQ(r.diagnostics, lines(c.diagnostics));
}

class ScannerCases : public ScratchDir {};

const std::string illegalInt = "Illegal integer literal";
const std::string illegalChar = "Illegal character in source ignored";

TEST_F(ScannerCases, IdentifiersAndKeywords) {
    // Keywords match in any mix of case, while the text keeps the source spelling, so "BEGIN"
    // gives kw(begin:BEGIN). A keyword counts only as a whole word: "endif" is one identifier. "_"
    // may continue or end a name but not start one, so "_x" reports the "_" and goes on with x.
    const Case cases[] = {
        {"X1_y", "id(X1_y)", {}},
        {"_x", "id(x)", {"1: " + illegalChar}},
        {"a__b9c x_", "id(a__b9c) id(x_)", {}},
        {"Begin BEGIN begin", "kw(begin:Begin) kw(begin:BEGIN) kw(begin:begin)", {}},
        {"all when WHEN", "kw(all:all) kw(when:when) kw(when:WHEN)", {}},
        {"beginx endif", "id(beginx) id(endif)", {}},
        {"a\tb\fc", "id(a) id(b) id(c)", {}},
    };
    for (const Case& c : cases) check(c, *this);
}

// The expected numbers are kind, high word and low word. Up to 32767 the kind is 0, up to 65535 it
// is 1, and beyond that it is 2 with the high word in use: 65536 is 1 * 65536 + 0, hence 2:1:0.
// Anything above 2147483647 is reported and given the value 1, so the scan continues with a usable
// literal.
TEST_F(ScannerCases, IntegerLiterals) {
    // The base follows the digits, as in 1A2B#16 = 4096 + 2560 + 32 + 11 = 6699. Bases 8 and 16
    // are accepted; #9, #10 and #7 are reported and the value becomes 1. Only "16" is taken from
    // "1#168", and the 8 starts a new literal. Decimal digits are not checked against base 8, so
    // 9#8 is 9, but letters need base 16. Lower-case letters are not digits: each "f" in 0ff#16 is
    // reported and left out, which leaves 0.
    const Case cases[] = {
        {"0", "int(0=0:0:0)", {}},
        {"32767", "int(32767=0:0:32767)", {}},
        {"32768", "int(32768=1:0:32768)", {}},
        {"65535", "int(65535=1:0:65535)", {}},
        {"65536", "int(65536=2:1:0)", {}},
        {"2147483647", "int(2147483647=2:32767:65535)", {}},
        {"2147483648", "int(2147483648=0:0:1)", {"1: Integer literal too large"}},
        {"99999999999999999999",
         "int(99999999999999999999=0:0:1)",
         {"1: Integer literal too large"}},
        {"0FF#16", "int(0FF=0:0:255)", {}},
        {"7FFFFFFF#16", "int(7FFFFFFF=2:32767:65535)", {}},
        {"80000000#16", "int(80000000=0:0:1)", {"1: Integer literal too large"}},
        {"777#8", "int(777=0:0:511)", {}},
        {"9#8", "int(9=0:0:9)", {}},
        {"0ff#16", "int(0=0:0:0)", {"1: " + illegalInt, "1: " + illegalInt}},
        {"1A2B#16", "int(1A2B=0:0:6699)", {}},
        {"12#9", "int(12=0:0:1)", {"1: " + illegalInt}},
        {"1#10 x", "int(1=0:0:1) id(x)", {"1: " + illegalInt}},
        {"1#7x", "int(1=0:0:1) id(x)", {"1: " + illegalInt}},
        {"1#x", "int(1=0:0:1) id(x)", {"1: " + illegalInt}},
        {"1#168", "int(1=0:0:1) int(8=0:0:8)", {}},
        {"0AB", "int(0AB=0:0:1)", {"1: " + illegalInt}},
        {"0A#8", "int(0A=0:0:1)", {"1: " + illegalInt}},
        {"12ab", "int(12=0:0:1)", {"1: " + illegalInt, "1: " + illegalInt, "1: " + illegalInt}},
        {"5..9", "int(5=0:0:5) .. int(9=0:0:9)", {}},
    };
    for (const Case& c : cases) check(c, *this);
}

TEST_F(ScannerCases, CharacterLiterals) {
    // "$" takes the next character as it is, and "$$" starts an extended one, so "$$$" is a dollar
    // sign and "$$S" a blank. The printer escapes the text again, which is why the dollar sign
    // appears as chr($$). A bad literal still gives a token, with the text "?". A line end is not
    // consumed by it: "$\nx" still yields L2.
    const Case cases[] = {
        {"$a $$$ $$' $$N $$E $$F $$S $$T $#",
         "chr(a) chr($$) chr(') chr($N) chr($E) chr($F) chr( ) chr($T) chr(#)",
         {}},
        {"$'x", "chr(?) id(x)", {"1: Illegal character literal"}},
        {"$ x", "chr(?) id(x)", {"1: Illegal character literal"}},
        {"$\tx", "chr(?) id(x)", {"1: Illegal character literal"}},
        {"$\nx", "chr(?) L2 id(x)", {"1: Illegal character literal"}},
        {"$$\nx", "chr(?) L2 id(x)", {"1: Illegal character literal"}},
        {"$$q", "chr(?)", {"1: Illegal extended character"}},
        {"$$n", "chr(?)", {"1: Illegal extended character"}},
        {"$", "chr(?)", {"1: Illegal character literal"}},
    };
    for (const Case& c : cases) check(c, *this);
}

TEST_F(ScannerCases, StringLiterals) {
    // Inside a string a single "$" starts an extended character: "$$" is a dollar sign, "$S" a
    // blank, and "$'" a quote that does not close the string. An unterminated string keeps the
    // characters read so far, and the line end after it still gives its line-start token. When "$"
    // is the last character on the line, "?" is added to the text but only the missing end is
    // reported.
    const Case cases[] = {
        {"'abc' 'a b  9'", "str(abc) str(a b  9)", {}},
        {"'a:=(b)!\"'", "str(a:=(b)!\")", {}},
        {"'a$Nb$$c$'d$Tx$Sy$Ez$Fw'", "str(a$Nb$$c'd$Tx y$Ez$Fw)", {}},
        {"''", "str(?)", {"1: String literal does not contain any characters"}},
        {"'abc\nx", "str(abc) L2 id(x)", {"1: String literal ends at end of line"}},
        {"'a$q'", "str(a?)", {"1: Illegal extended character"}},
        {"'a$\nb", "str(a?) L2 id(b)", {"1: String literal ends at end of line"}},
        {"'abc", "str(abc)", {"1: String literal ends at end of line"}},
        {"a\nb\nc\nd\ne\nf\n  'seven\nx",
         "id(a) L2 id(b) L3 id(c) L4 id(d) L5 id(e) L6 id(f) L7 str(seven) L8 id(x)",
         {"7: String literal ends at end of line"}},
    };
    for (const Case& c : cases) check(c, *this);
}

TEST_F(ScannerCases, CommentsAndLayout) {
    // Line ends inside a brace comment still give line-start tokens, so the line count stays right
    // after it. A "%" comment needs a line end to close it; reaching the end of the file first is
    // reported. A final newline opens one more line, as "\n\n" gives L2 and L3. A "\r" before the
    // newline leaves no token and no message.
    const Case cases[] = {
        {"a{x\ny\nz}b", "id(a) L2 L3 id(b)", {}},
        {"a{ {nested} }", "id(a)", {"1: " + illegalChar}},  // no nesting: the last "}" is left
        {"a % rest ' { \nb", "id(a) L2 id(b)", {}},
        {"a % no line end", "id(a)", {"1: Comment ends at end of file"}},
        {"{ open", "", {"1: Comment ends at end of file"}},
        {"{ open\nmore\n", "L2 L3", {"2: Comment ends at end of file"}},
        {"a\r\nb\r\n", "id(a) L2 id(b) L3", {}},
        {"\n\n", "L2 L3", {}},
    };
    for (const Case& c : cases) check(c, *this);
}

TEST_F(ScannerCases, Symbols) {
    // The longest symbol wins, reading from the left: "..." is ".." and then ".", and ":>=<" is
    // ":" then ">=" then "<".
    const Case cases[] = {
        {"( ) [ ] * + , - -> . .. : := ; < <= = => > >= ^",
         "( ) [ ] * + , - -> . .. : := ; < <= = => > >= ^",
         {}},
        {"a:=b..c->d=>e", "id(a) := id(b) .. id(c) -> id(d) => id(e)", {}},
        {"...", ".. .", {}},
        {":>=<", ": >= <", {}},
    };
    for (const Case& c : cases) check(c, *this);
}

TEST_F(ScannerCases, IllegalCharacters) {
    // The second row holds eleven characters and expects one message for each. "@" is different:
    // it is reported together with the character after it, blanks between them skipped, so "@ x y"
    // gives one message and only id(y). A line end is not swallowed that way. After a faulty
    // include the scan goes on with what follows, so "include x" still yields id(x).
    const Case cases[] = {
        {"a}b#c", "id(a) id(b) id(c)", {"1: " + illegalChar, "1: " + illegalChar}},
        {"!\"&/?\\`|~\x7f\x01", "", std::vector<std::string>(11, "1: " + illegalChar)},
        {"@x y", "id(y)", {"1: " + illegalChar}},
        {"@ x y", "id(y)", {"1: " + illegalChar}},
        {"@\nx", "L2 id(x)", {"1: " + illegalChar}},
        {"a @@ b", "id(a) id(b)", {"1: " + illegalChar}},  // no file mark to close
        {"include x", "id(x)", {"1: Syntax error in include statement"}},
        {"include 'x\ny",
         "L2 id(y)",
         {"1: String literal ends at end of line", "1: Syntax error in include statement"}},
    };
    for (const Case& c : cases) check(c, *this);
}

// After every kind of token the scanner looks for the next one: with no space, one space or
// several, and when what follows is an illegal character, a tab, a form feed or the end.
TEST_F(ScannerCases, WhatFollowsEveryKindOfToken) {
    const std::string ill = "1: " + illegalChar;
    // Each row repeats one kind of token with different neighbours. In the first, "(" is followed
    // directly by a letter, by one blank, by two blanks and by the end of the file. Where a row
    // expects a message, a stray character must be reported without disturbing the tokens around
    // it.
    const Case cases[] = {
        {"(x( y(  z(", "( id(x) ( id(y) ( id(z) (", {}},
        {"(_( _(  #", "( ( (", {ill, ill, ill}},
        {".x. y.\t z.\fw", ". id(x) . id(y) . id(z) . id(w)", {}},
        {"[x] y[  ]^ ^_", "[ id(x) ] id(y) [ ] ^ ^", {ill}},
        {"$a b$c}$d\x01 $e", "chr(a) id(b) chr(c) chr(d) chr(e)", {ill, ill}},
        {"'s' x's'y's'  _", "str(s) id(x) str(s) id(y) str(s)", {ill}},
        {"{c} x{c}y{c}  }", "id(x) id(y)", {ill}},
        {"a b  c_ d#", "id(a) id(b) id(c_) id(d)", {ill}},
        {"1 2  3;4\t5_",
         "int(1=0:0:1) int(2=0:0:2) int(3=0:0:3) ; int(4=0:0:4) int(5=0:0:5)",
         {ill}},
        {";x; y;  _;", "; id(x) ; id(y) ; ;", {ill}},
        {":= x:=y:=  }:= ", ":= id(x) := id(y) := :=", {ill}},
        {"\n x\n\ny\n  _", "L2 id(x) L3 L4 id(y) L5", {"5: " + illegalChar}},
        {"\t\t x \t\ty\t \t_", "id(x) id(y)", {ill}},
        {"\f \fx\f", "id(x)", {}},
        {"   ", "", {}},
    };
    for (const Case& c : cases) check(c, *this);
}

// Runs of letters end at the characters next to the letters in the character set ("@" "["
// "`" "{"), at digits and "_", and at bytes above 127 (reported and skipped).
TEST_F(ScannerCases, LetterRunsEndAtTheFirstOtherCharacter) {
    const std::string ill = "1: " + illegalChar;
    const std::string az = "abcdefghijklmnopqrstuvwxyz";
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The bytes 0xc1, 0xda and 0xfa are "A", "Z" and "z" with the top bit set, so a test that
    // ignored this bit would take them for letters. The long name has 26 + 26 + 1 + 26 + 1 + 26 =
    // 106 characters, which stays below the limit of 127 and must come back whole.
    const Case cases[] = {
        {"Az[zA]aZ`q", "id(Az) [ id(zA) ] id(aZ) id(q)", {ill}},
        {"ab{c}Zz@@x", "id(ab) id(Zz) id(x)", {ill}},
        {az + upper + "9" + az + "_" + upper,
         "id(" + az + upper + "9" + az + "_" + upper + ")",
         {}},
        {"abcdefgh ijklmnopq", "id(abcdefgh) id(ijklmnopq)", {}},
        {"q\xc1r", "id(q) id(r)", {ill}},
        {"qrstuvwx\xfay", "id(qrstuvwx) id(y)", {ill}},
        {"m\xda", "id(m)", {ill}},
    };
    for (const Case& c : cases) check(c, *this);
}

// Only the end of the file (or Ctrl-Z in it) ends the input. A NUL byte or a byte above 127
// inside a line is a stray byte: reported with 11 and skipped outside comments, strings and
// character literals included, and skipped silently inside comments; what follows is read on.
TEST_F(ScannerCases, StrayBytesNeverEndTheInput) {
    const std::string ill = "1: " + illegalChar;
    // Built by count, because a string made from a literal would end at its first NUL.
    const std::string nul(1, '\0');
    // Messages count bytes, not characters: the pair c3 a9 gives two. A string left empty once its
    // stray byte is dropped is reported as empty too, and becomes "?"; if the line ends first, its
    // text stays empty and only the missing end is added. One source is split into two adjacent
    // literals because the "a" would otherwise be read as part of the hexadecimal escape.
    const Case cases[] = {
        {"a" + nul + "b", "id(a) id(b)", {ill}},
        {"a\xc3\xa9 b", "id(a) id(b)", {ill, ill}},
        {"a\x1a b", "id(a)", {}},
        {"", "", {}},
        {"12\xff;" + nul, "int(12=0:0:12) ;", {ill, ill}},
        {":\x80=", ": =", {ill}},
        // the diagnostic names the stray byte's line, a NUL byte's too
        {"x\n" + nul + "y\n\xfe", "id(x) L2 id(y) L3", {"2: " + illegalChar, "3: " + illegalChar}},
        // strings and character literals: the byte is left out, the literal read on
        {"'caf\xc3\xa9 x' y", "str(caf x) id(y)", {ill, ill}},
        {"'a" + nul + "b$" + nul + "Nc'", "str(ab$Nc)", {ill, ill}},
        {"'\xe9'", "str(?)", {ill, "1: String literal does not contain any characters"}},
        {"'\xe9\nx", "str() L2 id(x)", {ill, "1: String literal ends at end of line"}},
        {"$\xe9"
         "a b",
         "chr(a) id(b)",
         {ill}},
        {"$" + nul + "\x90$$ $$\xffN", "chr($$) chr($N)", {ill, ill, ill}},
        {"$\xe9\nx", "chr(?) L2 id(x)", {ill, "1: Illegal character literal"}},
        // comments skip them like any other character
        {"{ caf\xc3\xa9 " + nul + " } x", "id(x)", {}},
        {"{\xff\n\xfe}y % \x80" + nul + "z\nw", "L2 id(y) L3 id(w)", {}},
        // after "@" the byte is the character reported there
        {"@\xe9x", "id(x)", {ill}},
    };
    for (const Case& c : cases) check(c, *this);
}

TEST_F(ScannerCases, LongLinesAreReadInPieces) {
    const std::string spaces(200, ' ');
    const std::string name(12, 'k');
    // A name or literal must come out the same wherever the 127-character piece ends. After 120
    // blanks, 7 of the 12 letters are in the first piece and 5 in the second; with 126 letters in
    // quotes, the closing quote is the first character of the second piece. Tokens are cut at 127
    // characters, with one message for each character dropped: one for 128, two for 129. The
    // number 123456 is 1 * 65536 + 57920, hence 2:1:57920.
    const Case cases[] = {
        // The identifier straddles the end of the first 127-character piece.
        {std::string(120, ' ') + name + "\nx", "id(" + name + ") L2 id(x)", {}},
        {spaces + spaces + spaces + "y\nz", "id(y) L2 id(z)", {}},
        {"'" + std::string(126, 'q') + "'", "str(" + std::string(126, 'q') + ")", {}},
        {std::string(128, 'v'),
         "id(" + std::string(127, 'v') + ")",
         {"1: Token too long; truncated to 127 characters"}},
        {std::string(129, 'w') + "\nx", "id(" + std::string(127, 'w') + ") L2 id(x)",
         std::vector<std::string>(2, "1: Token too long; truncated to 127 characters")},
        // Letters, digits, "_" and more letters, and the digits of a literal, across the end
        // of the piece.
        {std::string(123, ' ') + "ab12_c3d\nx", "id(ab12_c3d) L2 id(x)", {}},
        {std::string(125, ' ') + "ab12 x", "id(ab12) id(x)", {}},
        {std::string(124, ' ') + "123456", "int(123456=2:1:57920)", {}},
        {std::string(126, 'k') + "\nx", "id(" + std::string(126, 'k') + ") L2 id(x)", {}},
    };
    for (const Case& c : cases) check(c, *this);
}

TEST(ConvertInteger, BaseDigitsAndKinds) {
    struct Row {
        const char* text;
        unsigned base;
        // The initializers below give kind, low word, high word, whereas the printed form
        // int(T=k:h:l) has the high word before the low one.
        TokenValue value;
    };
    // No limit of 2147483647 applies here: FFFFFFFF gives kind 3, for a high word above 32767. In
    // the last row the top digit passes 255 at 12345678901 = 0x2DFDC1C35, so the final "2" is not
    // read. The top digit 0x2DF is cut to 0xFF, which leaves the words 0xFFDC and 0x1C35.
    const Row rows[] = {
        {"0", 10, {0, 0, 0}},
        {"255", 10, {0, 255, 0}},
        {"256", 10, {0, 256, 0}},
        {"65537", 10, {2, 1, 1}},
        {"FFFF", 16, {1, 65535, 0}},
        {"FFFFFFFF", 16, {3, 65535, 65535}},
        {"17", 8, {0, 15, 0}},
        {"9", 8, {0, 9, 0}},
        {"123456789012", 10, {3, 0x1C35, 0xFFDC}}  // stopped early, d3 limited to 255,
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " base " + std::to_string(r.base));
        const TokenValue v = convertInteger(r.text, r.base);
        EXPECT_EQ(v.kind, r.value.kind);
        EXPECT_EQ(v.low, r.value.low);
        EXPECT_EQ(v.high, r.value.high);
    }
}

// The conversion, digit by digit in four base-256 digits, as the literal's definition has it.
TokenValue byDigits(const std::string& text, unsigned base) {
    // The least significant digit is d[0], so the value is d[0] + 256 * d[1] + 65536 * d[2] +
    // 16777216 * d[3].
    unsigned d[4] = {0, 0, 0, 0};
    for (unsigned char c : text) {
        // "A" is 65 and gives 10. Other characters are not rejected: "a" counts as 97 - 48 = 49,
        // and "/" wraps around to 4294967295, which the carries below spread as 255 into all four
        // digits.
        d[0] = d[0] * base + ((c >= 'A' && c <= 'F') ? c - 55u : c - 48u);
        for (int k = 0; k < 3; ++k) {
            // The carry has to be taken from d[k] before the next statement reduces it. d[3] is
            // never reduced, so a value above 255 there shows that the number no longer fits in 32
            // bits.
            d[k + 1] = d[k + 1] * base + d[k] / 256;
            d[k] %= 256;
        }
        if (d[3] > 255) break;
    }
    // With d[3] at most 255 the high word is at most 256 * 255 + 255 = 65535 and fits its 16 bits.
    if (d[3] > 255) d[3] = 255;
    const auto low = static_cast<std::uint16_t>(256 * d[1] + d[0]);
    const auto high = static_cast<std::uint16_t>(256 * d[3] + d[2]);
    // The high word decides first; the low word matters only when the high word is zero.
    const std::uint16_t kind = high > 32767 ? 3 : high != 0 ? 2 : low > 32767 ? 1 : 0;
    return {kind, low, high};
}

TEST(ConvertInteger, AgreesWithTheDigitByDigitConversion) {
    // The short decimals, the limits of each kind and of 2^32, and texts with characters other
    // than digits and "A"-"F", then pseudo-random digit strings of every length up to 14.
    std::vector<std::string> texts = {"",
                                      "7",
                                      "9999",
                                      "10000",
                                      "65535",
                                      "2147483647",
                                      "2147483648",
                                      "4294967295",
                                      "4294967296",
                                      "4294967297",
                                      "FFFFFFFF",
                                      "100000000",
                                      "1a",
                                      "/",
                                      "12 3",
                                      "0G",
                                      "99999999999999999999999999999999"};
    std::uint32_t seed = 12345;
    for (int length = 1; length <= 14; ++length) {
        for (int n = 0; n < 20; ++n) {
            std::string t;
            for (int i = 0; i < length; ++i) {
                // Unsigned 32-bit arithmetic wraps around by definition, so the digit strings are
                // the same on every run and platform. The digit is taken from bits 16 to 19, as
                // the lowest bits of such a generator repeat after short cycles.
                seed = seed * 1103515245u + 12345u;
                t += "0123456789ABCDEF"[(seed >> 16) % 16];
            }
            texts.push_back(t);
        }
    }
    for (const std::string& t : texts) {
        // Every text is converted in all three bases, even when its digits exceed the base. Both
        // sides must then weigh them alike: "FF" in base 10 is 15 * 10 + 15 = 165.
        for (unsigned base : {10u, 8u, 16u}) {
            SCOPED_TRACE(t + " base " + std::to_string(base));
            const TokenValue want = byDigits(t, base);
            const TokenValue got = convertInteger(t, base);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.low, want.low);
            EXPECT_EQ(got.high, want.high);
        }
    }
}

}  // namespace
}  // namespace lexgram::testing
