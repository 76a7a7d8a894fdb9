// Instruction fusion: the pairs that become one instruction, an address and its store that
// become one store, what must stay (a jump lands between, a frame access would leave the frame,
// a call stands between), and jumps, routines and line marks moved with the code. That fused programs compute the same is held by every machine test,
// which runs each program as written and fused (tests/support/vmasm.h).
#include "tests/support/vmasm.h"
#include "vm/disasm.h"
#include "vm/fuse.h"

#include <gtest/gtest.h>

namespace {

std::string fusedDump(const std::string& text) {
    vm::Program p = vmtest::assemble(text);
    vm::Verified v = vm::verifyProgram(p);
    EXPECT_EQ(v.error, "");
    vm::Program f = vm::fuseInstructions(p, v);
    EXPECT_EQ(vm::verifyProgram(f).error, "");
    return vm::disassemble(f);
}

TEST(Fuse, PairsBecomeOneAndJumpsAndLinesMove) {
    EXPECT_EQ(fusedDump(R"(
global g 4
routine main 0 0 4
@1
top:
LOCAL 8
LOAD32
PUSH 3
SUB
GLOBAL g
LOAD32
LT
@2
JUMPF top
LOCAL 8
LOAD16S
NOT
JUMPT top
RET
initially main
)"),
              "main: params 0, locals 4, results 0\n"
              "  ; line 1 of t.hv\n"
              "  0\tLOADL 8\n"
              "  2\tADDI -3\n"
              "  4\tLOADG 0\n"
              "  ; line 2 of t.hv\n"  // the mark of JUMPF, the pair's second
              "  6\tJGE @0\n"
              "  8\tLOADL16 8\n"
              "  10\tJUMPF @0\n"
              "  12\tRET\n"
              "globals 4, constants 0\n"
              "initially main\n");
}

TEST(Fuse, AConstantComparedAndAJumpBecomeOne) {
    EXPECT_EQ(fusedDump(R"(
routine main 0 0 4
top:
LOADL 8
PUSH 10
LE
JUMPT top
LOADL 8
PUSH 3
JNE top
LOCAL 8
LOAD16S
PUSH 10
GT
JUMPF top
RET
initially main
)"),
              "main: params 0, locals 4, results 0\n"
              "  0\tLOADL 8\n"
              "  2\tJLEI 10, @0\n"
              "  5\tLOADL 8\n"
              "  7\tJNEI 3, @0\n"
              "  10\tJLEL16 8, 10, @0\n"  // a signedint frame variable's: one more
              "  14\tRET\n"
              "globals 0, constants 0\n"
              "initially main\n");
}

TEST(Fuse, AnAddressPushedBeforeItsValueBecomesTheStore) {
    EXPECT_EQ(fusedDump(R"(
global g 4
routine main 0 0 8
LOCAL 8
LOCAL 8
LOAD16S
PUSH 1
ADD
CHECK -32768 32767
STORE16
GLOBAL g
PUSH 5
STORE32
LOCAL 12
CALL f
STORE32
RET
routine f 0 1
PUSH 1
RETV
initially main
)"),
              "main: params 0, locals 8, results 0\n"
              "  0\tINCL16 8, 1\n"  // LOADL16 8; ADDI 1; CHECK; STOREL16 8, then one
              "  3\tPUSH 5\n"
              "  5\tSTOREG 0\n"
              "  7\tLOCAL 12\n"  // a call between: kept as it is
              "  9\tCALL f\n"
              "  11\tSTORE32\n"
              "  12\tRET\n"
              "f: params 0, locals 0, results 1\n"
              "  13\tPUSH 1\n"
              "  15\tRETV\n"
              "globals 4, constants 0\n"
              "initially main\n");
}

TEST(Fuse, ASignedintFrameVariableAddedToAndStoredChecked) {
    EXPECT_EQ(fusedDump(R"(
routine main 0 0 8
LOCAL 8
LOCAL 8
LOAD16S
LOCAL 10
LOAD16S
ADD
CHECK -32768 32767
STORE16
LOCAL 8
LOCAL 10
LOAD16S
PUSH 2
ADD
CHECK -32768 32767
STORE16
LOCAL 10
LOCAL 10
LOAD16S
PUSH 1
ADD
CHECK 0 9
STORE16
LOADL16 10
back:
ADDI 1
CHECK -32768 32767
STOREL16 10
LOADL16 10
JUMP back
initially main
)"),
              "main: params 0, locals 8, results 0\n"
              "  0\tLOADL16 8\n"
              "  2\tADDL16 10\n"
              "  4\tSTOREL16C 8\n"
              "  6\tLOADL16 10\n"  // another variable's: not an increment
              "  8\tADDI 2\n"
              "  10\tSTOREL16C 8\n"
              "  12\tLOADL16 10\n"  // a subrange's check stays
              "  14\tADDI 1\n"
              "  16\tCHECK 0, 9\n"
              "  19\tSTOREL16 10\n"
              "  21\tLOADL16 10\n"  // a jump lands after the load
              "  23\tADDI 1\n"
              "  25\tSTOREL16C 10\n"
              "  27\tLOADL16 10\n"
              "  29\tJUMP @23\n"
              "globals 0, constants 0\n"
              "initially main\n");
}

TEST(Fuse, AnElementAndItsLoadBecomeOneAndAByteConstantItsStore) {
    EXPECT_EQ(fusedDump(R"(
global b 3
global w 12
routine main 0 0
GLOBAL b
PUSH 3
INDEX 2 4 1
LOAD8U
GLOBAL w
PUSH 3
INDEX 1 3 4
LOAD32
GLOBAL w
PUSH 3
INDEX 1 6 2
LOAD16S
GLOBAL b
PUSH 1
STORE8
DROP
DROP
RET
initially main
)"),
              "main: params 0, locals 0, results 0\n"
              "  0\tGLOBAL 0\n"
              "  2\tPUSH 3\n"
              "  4\tLOADX8U 2, 4\n"
              "  7\tGLOBAL 4\n"
              "  9\tPUSH 3\n"
              "  11\tLOADX32 1, 3\n"
              "  14\tGLOBAL 4\n"  // an element of 2 bytes: kept as it is
              "  16\tPUSH 3\n"
              "  18\tINDEX 1, 6, 2\n"
              "  22\tLOAD16S\n"
              "  23\tGLOBAL 0\n"
              "  25\tSTORE8I 1\n"
              "  27\tDROP\n"
              "  28\tDROP\n"
              "  29\tRET\n"
              "globals 16, constants 0\n"
              "initially main\n");
}

TEST(Fuse, NoPairAcrossAJumpTargetOrOutsideTheFrame) {
    const std::string unchanged = R"(
routine main 0 0 4
PUSH 1
PUSH 2
LT
back:
JUMPF out
PUSH 0
JUMP back
out:
LOCAL 10
LOAD32
DROP
RET
initially main
)";
    EXPECT_EQ(fusedDump(unchanged), vm::disassemble(vmtest::assemble(unchanged)));
}

TEST(Fuse, UnreachableCodeMayHoldAnyLabel) {
    // The verifier does not look at code no path reaches: its jump may name any position.
    vm::Program p = vmtest::assemble("routine main 0 0\nRET\nJUMP somewhere\nsomewhere:\nRET\ninitially main\n");
    p.code[2] = 99999;
    vm::Verified v = vm::verifyProgram(p);
    ASSERT_EQ(v.error, "");
    vm::Program f = vm::fuseInstructions(p, v);
    EXPECT_EQ(f.code, p.code);
}

}  // namespace
