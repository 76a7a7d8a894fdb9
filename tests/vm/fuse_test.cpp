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
RET
initially main
)"),
              "main: params 0, locals 4, results 0\n"
              "  0\tLOADL 8\n"
              "  2\tJLEI 10, @0\n"
              "  5\tLOADL 8\n"
              "  7\tJNEI 3, @0\n"
              "  10\tRET\n"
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
              "  0\tLOADL16 8\n"
              "  2\tADDI 1\n"
              "  4\tCHECK -32768, 32767\n"
              "  7\tSTOREL16 8\n"
              "  9\tPUSH 5\n"
              "  11\tSTOREG 0\n"
              "  13\tLOCAL 12\n"  // a call between: kept as it is
              "  15\tCALL f\n"
              "  17\tSTORE32\n"
              "  18\tRET\n"
              "f: params 0, locals 0, results 1\n"
              "  19\tPUSH 1\n"
              "  21\tRETV\n"
              "globals 4, constants 0\n"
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
