// The machine's integer, boolean and set arithmetic at the limits of each type of the language:
// each case computes one value and prints it, or stops at the error it must give.
#include "tests/support/vmasm.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A program whose initially part runs `body` (which leaves one value) and prints that value.
std::string printing(const std::string& body) {
    return "routine main 0 0 8\n@5\n" + body + "\nPUSH 1\nCALLX putLong\nCALLX newLine\nRET\ninitially main\n";
}

// An expected text that ends in a newline is output, since the program calls newLine; one without
// is a diagnostic, because firstLine cuts the newline off. A new case has to follow the same form.
struct Case {
    const char* what;
    const char* body;
    const char* expected;  // the output, or the diagnostic line
};

TEST(Arithmetic, ValuesAtTheLimitsOfEachType) {
    // Values are 32-bit words and CHECK narrows them to a type: 32767 + 1 adds without error and
    // fails in CHECK, while 65536 * 32768 = 2147483648 already fails in MUL. Sets are 16-bit
    // masks: members 0 and 15 give 1 + 32768 = 32769, and the complement of 1 is 65535 - 1 =
    // 65534. A 16-bit store keeps the low half: 40000 reads back signed as 40000 - 65536 = -25536,
    // and 70000 as 70000 - 65536 = 4464.
    const Case cases[] = {
        {"signedint top", "PUSH 32766\nADDI 1\nCHECK -32768 32767", "32767\n"},
        {"signedint past the top", "PUSH 32767\nADDI 1\nCHECK -32768 32767", "Line 5 of t.hv: value out of range"},
        {"signedint bottom", "PUSH -32767\nADDI -1\nCHECK -32768 32767", "-32768\n"},
        {"unsignedint top", "PUSH 65535\nCHECK 0 65535", "65535\n"},
        {"unsignedint below zero", "PUSH 0\nADDI -1\nCHECK 0 65535", "Line 5 of t.hv: value out of range"},
        {"shortint past the top", "PUSH 127\nADDI 1\nCHECK -128 127", "Line 5 of t.hv: value out of range"},
        {"longint top", "PUSH 2147483646\nADDI 1", "2147483647\n"},
        {"longint overflow", "PUSH 2147483647\nPUSH 1\nADD", "Line 5 of t.hv: integer overflow"},
        {"longint underflow", "PUSH -2147483648\nPUSH 1\nSUB", "Line 5 of t.hv: integer overflow"},
        {"longint product", "PUSH 65536\nPUSH 32767\nMUL", "2147418112\n"},
        {"longint product overflow", "PUSH 65536\nPUSH 32768\nMUL", "Line 5 of t.hv: integer overflow"},
        {"negating the lowest longint", "PUSH -2147483648\nNEG", "Line 5 of t.hv: integer overflow"},
        {"div truncates toward zero", "PUSH -7\nPUSH 2\nDIV", "-3\n"},
        {"mod takes the dividend's sign", "PUSH -7\nPUSH 2\nMOD", "-1\n"},
        {"mod of a negative divisor", "PUSH 7\nPUSH -2\nMOD", "1\n"},
        {"lowest longint div -1", "PUSH -2147483648\nPUSH -1\nDIV", "Line 5 of t.hv: integer overflow"},
        {"lowest longint mod -1", "PUSH -2147483648\nPUSH -1\nMOD", "0\n"},
        {"division by zero", "PUSH 1\nPUSH 0\nDIV", "Line 5 of t.hv: division by zero"},
        {"mod by zero", "PUSH 1\nPUSH 0\nMOD", "Line 5 of t.hv: division by zero"},
        {"comparison", "PUSH -1\nPUSH 65535\nLT", "1\n"},
        {"not", "PUSH 1\nNOT", "0\n"},
        {"set of 0 and 15", "PUSH 0\nBIT\nPUSH 15\nBIT\nOR", "32769\n"},
        {"set element past 15", "PUSH 16\nBIT", "Line 5 of t.hv: value out of range"},
        {"in", "PUSH 3\nPUSH 8\nIN", "1\n"},
        {"in, element outside the set's range", "PUSH 99\nPUSH -1\nIN", "0\n"},
        {"complement", "PUSH 1\nCOMPLEMENT", "65534\n"},
        {"subset", "PUSH 5\nPUSH 7\nSUBSET", "1\n"},
        {"storageunit stored and read back", "GLOBAL 0\nPUSH 255\nSTORE8\nGLOBAL 0\nLOAD8U", "255\n"},
        {"shortint stored and read back", "GLOBAL 0\nPUSH 255\nSTORE8\nGLOBAL 0\nLOAD8S", "-1\n"},
        {"unsignedint stored and read back", "GLOBAL 0\nPUSH 65535\nSTORE16\nGLOBAL 0\nLOAD16U", "65535\n"},
        {"signedint stored and read back", "PUSH 40000\nSTOREG16 0\nLOADG16 0", "-25536\n"},
        {"a local word", "PUSH -5\nSTOREL 8\nLOADL 8", "-5\n"},
        {"a local 16 bits", "PUSH 70000\nSTOREL16 8\nLOADL16 8", "4464\n"},
        {"a local incremented in place", "PUSH -5\nSTOREL 8\nINCL 8 7\nLOADL 8", "2\n"},
        {"a local incremented past longint", "PUSH 2147483647\nSTOREL 8\nINCL 8 1\nLOADL 8",
         "Line 5 of t.hv: integer overflow"},
    };
    for (const Case& c : cases) {
        // The global is declared for each case, used or not; it is the storage that GLOBAL 0 and
        // STOREG16 0 reach.
        std::string program = "global g 8\n" + printing(c.body);
        vmtest::RunOutput r = vmtest::run(program);
        // A run that stopped at an error is judged by its first error line alone; the process
        // table after that line is not compared here.
        std::string got = r.end == vm::RunEnd::finished ? r.out : vmtest::firstLine(r.err);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// The compare followed by JUMPT supplies the expected output, and the other forms are held against
// it for six relations and 25 pairs of values. This proves that the forms agree with each other,
// not what a relation should yield.
TEST(Arithmetic, CompareAndJumpAgreesWithCompareThenJump) {
    // The same relation in three forms: a jump that takes both operands from the stack, a jump
    // that carries the right operand in the instruction, and a plain compare that leaves a truth
    // value.
    struct Relation {
        const char* fused;
        const char* withConstant;
        const char* compare;
    };
    const Relation relations[] = {{"JEQ", "JEQI", "EQ"}, {"JNE", "JNEI", "NE"}, {"JLT", "JLTI", "LT"},
                                  {"JLE", "JLEI", "LE"}, {"JGT", "JGTI", "GT"}, {"JGE", "JGEI", "GE"}};
    // The lowest value is written as a subtraction because 2147483648 does not fit an int. -1 and
    // 65535 have the same low 16 bits, so a form that compared only those would call them equal
    // and be caught.
    const int values[] = {-2147483647 - 1, -1, 0, 1, 65535};
    for (const Relation& r : relations)
        for (int a : values)
            for (int b : values) {
                // Prints 1 when the jump is taken, else 0.
                auto program = [&](const std::string& test) {
                    // The label follows `test` directly, so `test` must end in the jump itself or
                    // in its constant: "JLT" becomes "JLT yes" and "JLTI 5" becomes "JLTI 5 yes".
                    // 48 and 49 are the characters 0 and 1.
                    return "routine main 0 0\nPUSH " + std::to_string(a) + "\n" + test +
                           " yes\nPUSH 48\nCALLX putChar\nRET\nyes:\nPUSH 49\nCALLX putChar\nRET\n"
                           "initially main\n";
                };
                const std::string pushB = "PUSH " + std::to_string(b) + "\n";
                const std::string expected = vmtest::run(program(pushB + r.compare + "\nJUMPT")).out;
                EXPECT_EQ(vmtest::run(program(pushB + r.fused)).out, expected) << r.fused << " " << a << " " << b;
                // Here b is part of the instruction and must not be pushed as well, so pushB is
                // left out.
                EXPECT_EQ(vmtest::run(program(std::string(r.withConstant) + " " + std::to_string(b))).out, expected)
                    << r.withConstant << " " << a << " " << b;
                // a kept in a 16-bit frame variable (fused: JEQL16 .. JGEL16), where it fits
                if (a != static_cast<std::int16_t>(a)) continue;
                // Only -1, 0 and 1 get this far: 65535 cast to 16 bits is -1, and the lowest value
                // becomes 0. The load, push, compare and jump stay separate in the text, so that
                // joining them is left to the fusing step in vmtest::run.
                const std::string local = "routine main 0 0 4\nPUSH " + std::to_string(a) +
                                          "\nSTOREL16 8\nLOADL16 8\n" + pushB + r.compare +
                                          "\nJUMPT yes\nPUSH 48\nCALLX putChar\nRET\nyes:\nPUSH 49\n"
                                          "CALLX putChar\nRET\ninitially main\n";
                EXPECT_EQ(vmtest::run(local).out, expected) << r.compare << " of a frame variable " << a << " " << b;
            }
}

TEST(Arithmetic, BlocksAreCopiedAndComparedWhole) {
    // COPY takes the destination first and the source on top: the string goes to a, then a to b.
    // SAME leaves 1 for equal blocks, printed before the text, and printing b rather than a shows
    // that the second copy arrived.
    vmtest::RunOutput r = vmtest::run(R"(
global a 6
global b 6
routine main 0 0
GLOBAL a
STRING 'abcdef'
COPY 6
GLOBAL b
GLOBAL a
COPY 6
GLOBAL a
GLOBAL b
SAME 6
PUSH 1
CALLX putInt
GLOBAL b
PUSH 6
CALLX putString
CALLX newLine
RET
initially main
)");
    EXPECT_EQ(r.out, "1abcdef\n");
}

// INDEX takes the lower bound, the upper bound and the element size, so a(12) lies (12 - 10) * 4 =
// 8 bytes into the 12 and is the last element that fits. Subscript 13 fails in INDEX itself,
// before anything is loaded.
TEST(Arithmetic, SubscriptsScaleAndCheck) {
    // array 10 .. 12 of longint at a: a(12) := 7, print a(12), then a(13).
    const char* program = R"(
global a 12
routine main 0 0
@3
GLOBAL a
PUSH 12
INDEX 10 12 4
PUSH 7
STORE32
GLOBAL a
PUSH 12
INDEX 10 12 4
LOAD32
PUSH 1
CALLX putInt
@4
GLOBAL a
PUSH 13
INDEX 10 12 4
DROP
RET
initially main
)";
    vmtest::RunOutput r = vmtest::run(program);
    // Output written before the error is kept, so the run yields both the 7 and a diagnostic.
    EXPECT_EQ(r.out, "7");
    EXPECT_EQ(vmtest::firstLine(r.err), "Line 4 of t.hv: subscript out of range");
}

TEST(Arithmetic, ByteElementsAreStoredAndLoadedUnsigned) {
    // packed array 2 .. 4 of 0 .. 255 at b: b(3) := 200, b(4) := 1, print b(3) and b(4).
    vmtest::RunOutput r = vmtest::run(R"(
global b 3
routine main 0 0
GLOBAL b
PUSH 3
INDEX 2 4 1
PUSH 200
STORE8
GLOBAL b
PUSH 4
INDEX 2 4 1
PUSH 1
STORE8
GLOBAL b
PUSH 3
INDEX 2 4 1
LOAD8U
PUSH 4
CALLX putInt
GLOBAL b
PUSH 4
INDEX 2 4 1
LOAD8U
PUSH 2
CALLX putInt
RET
initially main
)");
    // The widths 4 and 2 pad the numbers with blanks. A signed load would have turned 200 into 200
    // - 256 = -56.
    EXPECT_EQ(r.out, " 200 1");
    EXPECT_EQ(r.err, "");
}

}  // namespace
