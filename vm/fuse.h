// Instruction fusion: a verified program rewritten with the machine's fused instructions where
// one stands for two or more plain ones, before it runs. The program file keeps what the code
// generator wrote; the fused program computes the same, and its line table names the same lines.
//
//   LOCAL k; LOAD16S    -> LOADL16 k        GLOBAL k; LOAD16S -> LOADG16 k
//   LOCAL k; LOAD32     -> LOADL k          GLOBAL k; LOAD32  -> LOADG k
//   PUSH n; ADD         -> ADDI n           PUSH n; SUB       -> ADDI -n
//   EQ, NE, LT, LE, GT or GE; JUMPT L  -> JEQ, JNE, JLT, JLE, JGT or JGE L
//   the same; JUMPF L   -> the jump of the opposite comparison
//   NOT; JUMPF L        -> JUMPT L          NOT; JUMPT L      -> JUMPF L
//   PUSH n; JEQ .. JGE L -> JEQI .. JGEI n, L (also from PUSH n, a comparison and a jump)
//   LOCAL k; S; STORE16 -> S; STOREL16 k    LOCAL k; S; STORE32 -> S; STOREL k
//   GLOBAL k; S; STORE16 -> S; STOREG16 k   GLOBAL k; S; STORE32 -> S; STOREG k
//   LOADL16 k; ADD      -> ADDL16 k         CHECK -32768, 32767; STOREL16 k -> STOREL16C k
//   LOADL16 k; ADDI n; CHECK -32768, 32767; STOREL16 k -> INCL16 k, n
//   INDEX lo, hi, 1; LOAD8U -> LOADX8U lo, hi   INDEX lo, hi, 4; LOAD32 -> LOADX32 lo, hi
//   PUSH v; STORE8      -> STORE8I v
//   LOADL16 k; JEQI .. JGEI n, L -> JEQL16 .. JGEL16 k, n, L
// where S, the value stored, is a straight stretch of at most 64 instructions (no jump, call,
// return, wait or monitor) that never reaches below the address on the operand stack.
// Nothing is fused across a position that a jump lands on (other than the first), nor when the
// fused form would leave what the verifier allows (a frame or global access inside its area).
#pragma once

#include "vm/program.h"
#include "vm/verify.h"

namespace vm {

// `verified` is verifyProgram(program), without error. A fused instruction never needs more of
// the operand stack than its pair, so the fused program may run with `verified` itself: its
// processes then reserve and report the same memory as the program as written.
Program fuseInstructions(const Program& program, const Verified& verified);

}  // namespace vm
