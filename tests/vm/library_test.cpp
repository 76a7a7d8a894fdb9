// Every routine of the run-time library, as the include files document it, called the way the
// code generator calls it (vm/library.h): each case a few calls and the output they give.
#include "tests/support/vmasm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Globals: two stringValues s and t, a 40-character array buf, a signedint n, a boolean ok.
std::string program(const std::string& body) {
    return "global s 257\nglobal t 257\nglobal buf 40\nglobal n 2\nglobal ok 1\n"
           "routine main 0 0\n@1\n" + body + "\nRET\ninitially main\n";
}

// Prints the signedint at global n, then a blank.
const std::string printN = "LOADG16 n\nPUSH 1\nCALLX putInt\nPUSH 32\nCALLX putChar\n";
// Prints buf(1 .. n).
const std::string printBuf = "GLOBAL buf\nLOADG16 n\nCALLX putString\n";
// Prints the text of stringValue s.
const std::string printS = "GLOBAL s\nADDI 2\nGLOBAL s\nLOAD16S\nCALLX putString\n";
// Prints the number on top of the stack, then a blank. The body must have left that number there:
// PUSH 1 adds the width, and putInt takes both.
const std::string printTop = "PUSH 1\nCALLX putInt\nPUSH 32\nCALLX putChar\n";

// One row of a table: the body runs between the globals and the final RET of program(), and what
// names the row when it fails.
struct Case {
    const char* what;
    std::string body;
    std::string input;
    std::string expected;  // the output, or the first error line
};

// Runs each row as a program of its own, so globals, open files and the random sequence start
// afresh and no row depends on the one before.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        vmtest::RunOutput r = vmtest::run(program(c.body), c.input);
        // When a run ends in any other way than finished, its error line stands in for the output.
        // A row that expects an error therefore says nothing about text printed before it, and a
        // row that expects output shows the error when it fails.
        std::string got = r.end == vm::RunEnd::finished ? r.out : vmtest::firstLine(r.err);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// In the getLine row the first call has room for 20 and gives the 10 characters of "first line",
// without the carriage return. The second has room for 4: it gives "seco" and drops "nd", so the
// third call finds the end, with length 0 and endOfInput 1.
TEST(Library, TerminalInputAndOutput) {
    // The row about the first character 0 stores bytes 0, 1 and 3 of buf and relies on globals
    // starting as zero for byte 2: of the 4 characters asked for, "ab" is printed. In the width
    // row, -2147483648 has 11 characters and so gets one blank in a width of 12, while -12345 is
    // printed whole in a width of 2.
    runCases({
        {"characters and lines", "PUSH 104\nCALLX putChar\nCALLX newLine\nSTRING 'ok'\nPUSH 2\nCALLX putString", "", "h\nok"},
        {"getChar to the end, carriage returns dropped",
         "more:\nCALLX endOfInput\nJUMPT done\nCALLX getChar\nCALLX putChar\nJUMP more\ndone:\nCALLX getChar\n" + printTop,
         "a\r\nb", "a\nb0 "},
        {"getLine: a line, then a longer one cut, then the end",
         "GLOBAL buf\nPUSH 20\nGLOBAL n\nCALLX getLine\n" + printN + printBuf +
             "\nGLOBAL buf\nPUSH 4\nGLOBAL n\nCALLX getLine\n" + printN + printBuf +
             "\nGLOBAL buf\nPUSH 4\nGLOBAL n\nCALLX getLine\n" + printN + "CALLX endOfInput\n" + printTop,
         "first line\r\nsecond\n", "10 first line4 seco0 1 "},
        {"a string ends at its first character 0",
         "GLOBAL buf\nPUSH 97\nSTORE8\nGLOBAL buf\nADDI 1\nPUSH 98\nSTORE8\nGLOBAL buf\nADDI 3\nPUSH 99\nSTORE8\n"
         "GLOBAL buf\nPUSH 4\nCALLX putString", "", "ab"},
        {"getLine puts the character 0 after the line",
         "GLOBAL buf\nPUSH 120\nSTORE8\nGLOBAL buf\nADDI 1\nPUSH 120\nSTORE8\n"
         "GLOBAL buf\nPUSH 3\nGLOBAL n\nCALLX getLine\nGLOBAL buf\nADDI 1\nLOAD8U\n" + printTop,
         "a\n", "0 "},
        {"a width is a minimum",
         "PUSH 42\nPUSH 5\nCALLX putInt\nPUSH -12345\nPUSH 2\nCALLX putInt\nPUSH 2147483647\nPUSH 0\nCALLX putLong\n"
         "PUSH -2147483648\nPUSH 12\nCALLX putLong",
         "", "   42-123452147483647 -2147483648"},
        {"getInt: blanks, signs and the character after",
         "CALLX getInt\n" + printTop + "CALLX getInt\n" + printTop + "CALLX getChar\nCALLX putChar", "  -123\n+45x",
         "-123 45 x"},
        {"getInt of a letter", "CALLX getInt\nDROP", "abc", "Line 1 of t.hv: I/O error on file stdinput: invalid integer input"},
        {"getInt past signedint", "CALLX getInt\nDROP", "40000", "Line 1 of t.hv: value out of range"},
    });
}

// The process number in the directory's name keeps test processes that run at the same time apart.
// The name is placed between single quotes in the program text, so it must not hold one itself.
TEST(Library, Files) {
    auto dir = std::filesystem::temp_directory_path() / ("vmlib-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string name = (dir / "out.txt").string();
    std::string nameLength = std::to_string(name.size());
    // Gives the code that opens out.txt, for writing with mode "1" and for reading with "0". The
    // file number arrives in global n, where the calls that follow fetch it with LOADG16 n.
    auto open = [&](const char* mode) {
        return "GLOBAL n\nSTRING '" + name + "'\nPUSH " + nameLength + "\nPUSH " + mode + "\nCALLX openFile\n";
    };
    // In the first row the leading "1 " is the file number printN shows after the second open. The
    // file has to be closed in between, so that the text is written out before it is read. The
    // last "0 " is what fileGetChar gives at the end of the file.
    runCases({
        {"write, then read back",
         open("1") + "LOADG16 n\nSTRING 'x='\nPUSH 2\nCALLX filePutString\nLOADG16 n\nPUSH -7\nPUSH 4\nCALLX filePutInt\n"
             "LOADG16 n\nPUSH 10\nCALLX filePutChar\nLOADG16 n\nCALLX closeFile\n" + open("0") + printN +
             "more:\nLOADG16 n\nCALLX fileEnd\nJUMPT done\nLOADG16 n\nCALLX fileGetChar\nCALLX putChar\nJUMP more\n"
             "done:\nLOADG16 n\nCALLX fileGetChar\n" + printTop + "LOADG16 n\nCALLX closeFile",
         "", "1 x=  -7\n0 "},
        {"a file that is not there", "GLOBAL n\nSTRING 'no/such/file'\nPUSH 12\nPUSH 0\nCALLX openFile", "",
         "Line 1 of t.hv: I/O error on file no/such/file: unable to open file"},
        {"a directory", "GLOBAL n\nSTRING '" + dir.string() + "'\nPUSH " + std::to_string(dir.string().size()) +
             "\nPUSH 0\nCALLX openFile", "",
         "Line 1 of t.hv: I/O error on file " + dir.string() + ": unable to open file"},
        {"a closed file", "PUSH 3\nCALLX fileGetChar\nDROP", "",
         "Line 1 of t.hv: I/O error on file (null): operation on closed file"},
        {"a file number outside 1 .. 9", "PUSH 10\nCALLX closeFile", "", "Line 1 of t.hv: value out of range"},
    });
    // The file is looked at from outside the machine too. The run helper executes a program more
    // than once, so opening for writing must empty the file: if it appended, the line would stand
    // here repeatedly.
    std::ifstream written(name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "x=  -7\n");
    std::filesystem::remove_all(dir);
}

TEST(Library, Strings) {
    // Leaves "hello!" in s, 6 characters long (33 is the exclamation mark). clearString comes
    // first because both append routines add to the text that is there.
    const std::string build = "GLOBAL s\nCALLX clearString\nGLOBAL s\nSTRING 'hello'\nPUSH 5\nCALLX appendText\n"
                              "GLOBAL s\nPUSH 33\nCALLX appendChar\n";
    // findChar counts from 1 and gives the first place: 108 is the letter l, at 3 in "hello!", and
    // 122, the letter z, gives 0. The last row stores the length 250 straight into the first two
    // bytes of s, so 6 more characters would make 256, one past the limit.
    runCases({
        {"built, copied, compared and searched",
         build + "GLOBAL t\nGLOBAL s\nCALLX copyString\nGLOBAL s\nGLOBAL t\nCALLX compareStrings\n" + printTop +
             "GLOBAL s\nPUSH 108\nCALLX findChar\n" + printTop + "GLOBAL s\nPUSH 122\nCALLX findChar\n" + printTop + printS,
         "", "0 3 0 hello!"},
        {"a prefix comes first",
         build + "GLOBAL t\nCALLX clearString\nGLOBAL t\nSTRING 'hello'\nPUSH 5\nCALLX appendText\n"
                 "GLOBAL t\nGLOBAL s\nCALLX compareStrings\n" + printTop + "GLOBAL s\nGLOBAL t\nCALLX compareStrings\n" + printTop,
         "", "-1 1 "},
        {"no more than 255 characters",
         "GLOBAL s\nCALLX clearString\nGLOBAL s\nPUSH 250\nSTORE16\nGLOBAL s\nSTRING 'abcdef'\nPUSH 6\nCALLX appendText", "",
         "Line 1 of t.hv: value out of range"},
    });
}

TEST(Library, Conversions) {
    // Converts into buf, whose 40 bytes are the room passed to the routine, then prints the length
    // and the text. The longest result here, 2147483647 in base 2, needs 31 characters.
    auto toText = [](const char* routine, const char* value, const char* base) {
        return std::string("PUSH ") + value + "\nPUSH " + base + "\nGLOBAL buf\nPUSH 40\nGLOBAL n\nCALLX " + routine + "\n" +
               printN + printBuf + "\nPUSH 32\nCALLX putChar\n";
    };
    // textToInt of text(1 .. length) in a base: prints value and ok.
    auto fromText = [](const std::string& text, int length, int base) {
        // Two lengths are passed: the size of the text itself, then how much of it to convert. So
        // "123" with length 2 gives 12, while "12" with length 3 is an error and not a failed
        // conversion.
        return "STRING '" + text + "'\nPUSH " + std::to_string(text.size()) + "\nPUSH " + std::to_string(length) +
               "\nPUSH " + std::to_string(base) + "\nGLOBAL n\nGLOBAL ok\nCALLX textToInt\n" + printN +
               "GLOBAL ok\nLOAD8U\n" + printTop;
    };
    auto whole = [&](const std::string& text, int base) { return fromText(text, static_cast<int>(text.size()), base); };
    // Text that is no number does not stop the program: value and ok are both 0, so the six texts
    // of that row print twelve zeros. Among them 40000 is past 32767, and 9 is no digit in base 8.
    runCases({
        {"numbers to text", toText("intToText", "-255", "16") + toText("longToText", "2147483647", "2") + toText("intToText", "0", "10"),
         "", "3 -FF 31 1111111111111111111111111111111 1 0 "},
        {"too short an array", "PUSH 12345\nPUSH 10\nGLOBAL buf\nPUSH 3\nGLOBAL n\nCALLX intToText", "",
         "Line 1 of t.hv: value out of range"},
        {"a base outside 2 .. 16", "PUSH 1\nPUSH 17\nGLOBAL buf\nPUSH 3\nGLOBAL n\nCALLX intToText", "",
         "Line 1 of t.hv: value out of range"},
        {"text to numbers", whole("7f", 16) + whole("-32768", 10) + whole("+5", 10) + fromText("123", 2, 10),
         "", "127 1 -32768 1 5 1 12 1 "},
        {"text that is not a signedint",
         whole("12a", 10) + whole("40000", 10) + whole("", 10) + whole(" 7", 10) + whole("-", 10) + whole("19", 8),
         "", "0 0 0 0 0 0 0 0 0 0 0 0 "},
        {"a length beyond the text", fromText("12", 3, 10), "", "Line 1 of t.hv: value out of range"},
        {"the array after the digits gets the character 0",
         "GLOBAL buf\nPUSH 120\nSTORE8\nGLOBAL buf\nADDI 1\nPUSH 120\nSTORE8\n"
         "PUSH 7\nPUSH 10\nGLOBAL buf\nPUSH 2\nGLOBAL n\nCALLX intToText\nGLOBAL buf\nADDI 1\nLOAD8U\n" + printTop,
         "", "0 "},
        {"digit values", "PUSH 102\nCALLX digitValue\n" + printTop + "PUSH 57\nCALLX digitValue\n" + printTop +
                             "PUSH 103\nCALLX digitValue\n" + printTop,
         "", "15 9 -1 "},
    });
}

TEST(Library, ArgumentsAreReadBeforeTheRoutineWrites) {
    // intToText's text is the operand stack that holds its own arguments: the length still goes
    // where its argument said (the stack), not to where the overwritten word would point (g).
    vmtest::RunOutput r = vmtest::run(R"(
global g 4
routine main 0 0 8
PUSH 7
STOREG16 g
PUSH 123
PUSH 10
LOCAL 16
PUSH 20
LOCAL 16
ADDI 16
CALLX intToText
LOADG16 g
PUSH 1
CALLX putInt
RET
initially main
)");
    // The 8 bytes of locals start at 8, so the operand stack starts at 16. The five arguments fill
    // 16 to 35, the same 20 bytes given as the text, and the length goes to 32, over the last
    // argument itself. With that word zeroed by the text, a late read of it would lead to g at
    // position 0 and replace the 7.
    EXPECT_EQ(r.out, "7");
}

// A program that never calls seedRandom gets the sequence of seed 1, and seeding with 1 later
// starts it again at 16838. The second row drops that number, so the limit 10 meets 38526, whose
// remainder is 6.
TEST(Library, RandomNumbers) {
    runCases({
        {"the sequence of seed 1", "CALLX nextRandom\n" + printTop + "CALLX nextRandom\n" + printTop +
                                       "PUSH 1\nCALLX seedRandom\nCALLX nextRandom\n" + printTop,
         "", "16838 38526 16838 "},
        {"below a limit", "CALLX nextRandom\nDROP\nPUSH 10\nCALLX randomBelow\n" + printTop, "", "6 "},
        {"a limit that is not positive", "PUSH 0\nCALLX randomBelow\nDROP", "", "Line 1 of t.hv: value out of range"},
    });
}

TEST(Library, TheClock) {
    std::string body = "GLOBAL buf\nCALLX readClock\n";
    // readClock fills four 2-byte fields, so they are fetched at offsets 0, 2, 4 and 6 of buf.
    for (int field = 0; field < 4; ++field)
        body += "GLOBAL buf\nADDI " + std::to_string(2 * field) + "\nLOAD16S\n" + printTop;
    // Neither pause may print or stop the program, the negative one included: the exact comparison
    // of the output below would show it.
    body += "CALLX ticks\n" + printTop + "PUSH 1\nCALLX pause\nPUSH -5\nCALLX pause\n";
    // The time of day is not the same twice: one run, on one loop.
    vm::Program clock = vmtest::assemble(program(body));
    vmtest::RunOutput r = vmtest::runOnce(clock, vm::verifyProgram(clock), "", true, {});
    // Five numbers, each followed by one blank, and nothing else.
    std::istringstream in(r.out);
    long v[5] = {};
    std::string again;
    for (long& n : v) {
        ASSERT_TRUE(in >> n) << r.out;
        ASSERT_GE(n, 0) << r.out;
        // Reading with >> skips blanks of any number, so the text is built again from the numbers
        // and compared whole.
        again += std::to_string(n) + " ";
    }
    ASSERT_EQ(again, r.out);
    EXPECT_LE(v[0], 23);
    EXPECT_LE(v[1], 59);
    // A second of 60 is allowed, as a leap second gives it.
    EXPECT_LE(v[2], 60);
    EXPECT_LE(v[3], 99);
    // One day at 18.2 ticks a second: 86400 * 182 / 10 = 1572480. Multiplying before dividing
    // keeps the fraction.
    EXPECT_LE(v[4], 24L * 3600 * 182 / 10);
}

}  // namespace
