// The instruction set of the Halvern machine: the one table that the code generator, the builder,
// the verifier, the disassembler and the machine all read.
//
// Code is an array of 32-bit words. An instruction is its opcode word followed by its operand
// words (0 to 3), as its row below lists them. Values on the operand stack are 32-bit words:
// signedint, unsignedint, shortint, storageunit, char and boolean are held widened (unsignedint
// and storageunit zero-extended, the others sign-extended; false 0, true 1), longint as it is,
// a set of 0 .. 15 as its 16 bits, an address as a byte position in the machine's memory, a
// pointer as a handle (0 is nil).
//
// Each row: X(name, first, second, third operand kind, pops, pushes, effect). Stack pictures
// read "before -> after" with the top on the right. Pops and pushes of -1 are worked out from
// the operand (a routine's parameter words, a library routine's shape).
//
// Arithmetic is 32-bit with an overflow check; a 16- or 8-bit variable gets its range checked
// where the value is stored (CHECK). div truncates toward zero; mod takes the sign of the
// dividend. Every memory access is checked against the machine's memory; the checks that a
// program compiled `not checked` leaves out are CHECK, INDEX and ASSERT, which the code
// generator then does not emit (INDEXU in place of INDEX). A 32-bit overflow and a division by
// zero are always errors: the machine computes no undefined value. CASEFAIL and NORETURN end
// a path: no instruction after them is reached from them.
//
// Frames: a call's arguments stay where the caller pushed them and become the first words of
// the callee's frame (parameter i at LOCAL 4*i); after them come 8 bytes of link (kept by the
// machine outside the program's reach, but counted against the process's memory), then the
// routine's local bytes (zeroed on entry) at LOCAL localBase(paramWords) onward, then its
// operand stack. A structured value parameter, a var parameter and a `1 .. parameter` array
// are passed by address; the last one with its length as a second word after the address.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vm {

// What an operand word means; the verifier checks each kind.
enum class Operand : std::uint8_t {
    None,
    Value,     // any 32-bit number
    Size,      // a byte count, 0 .. 65535
    Label,     // a code position, the start of an instruction of the same routine
    Local,     // a byte offset in the current frame
    Global,    // a byte offset in the global data
    Constant,  // a byte offset in the constants
    Routine,   // an index in the routine table
    External,  // an index in the external (library) routine references
    Monitor,   // an index in the monitor table
};

#define HV_VM_OPCODES(X)                                                                         \
    /* constants and addresses */                                                                \
    X(PUSH, Value, None, None, 0, 1, "-> v: the operand")                                        \
    X(LOCAL, Local, None, None, 0, 1, "-> a: the address of frame byte k")                       \
    X(GLOBAL, Global, None, None, 0, 1, "-> a: the address of global byte k")                    \
    X(STRING, Constant, None, None, 0, 1, "-> a: the address of constant byte k")                \
    /* memory: loads widen, stores keep the low bytes */                                         \
    X(LOAD8S, None, None, None, 1, 1, "a -> v: signed byte at a")                                \
    X(LOAD8U, None, None, None, 1, 1, "a -> v: unsigned byte at a")                              \
    X(LOAD16S, None, None, None, 1, 1, "a -> v: signed 16 bits at a")                            \
    X(LOAD16U, None, None, None, 1, 1, "a -> v: unsigned 16 bits at a")                          \
    X(LOAD32, None, None, None, 1, 1, "a -> v: 32 bits at a")                                    \
    X(STORE8, None, None, None, 2, 0, "a v -> : low byte of v to a")                             \
    X(STORE16, None, None, None, 2, 0, "a v -> : low 16 bits of v to a")                         \
    X(STORE32, None, None, None, 2, 0, "a v -> : v to a")                                        \
    X(LOADL, Local, None, None, 0, 1, "-> v: 32 bits at frame byte k")                           \
    X(STOREL, Local, None, None, 1, 0, "v -> : v to frame byte k (32 bits)")                     \
    X(LOADL16, Local, None, None, 0, 1, "-> v: signed 16 bits at frame byte k")                  \
    X(STOREL16, Local, None, None, 1, 0, "v -> : low 16 bits of v to frame byte k")              \
    X(LOADG16, Global, None, None, 0, 1, "-> v: signed 16 bits at global byte k")                \
    X(STOREG16, Global, None, None, 1, 0, "v -> : low 16 bits of v to global byte k")            \
    X(LOADG, Global, None, None, 0, 1, "-> v: 32 bits at global byte k")                         \
    X(STOREG, Global, None, None, 1, 0, "v -> : v to global byte k (32 bits)")                   \
    X(COPY, Size, None, None, 2, 0, "d s -> : n bytes from s to d (a block assignment)")         \
    X(SAME, Size, None, None, 2, 1, "a b -> f: the n bytes at a and b are equal")                \
    /* the operand stack */                                                                      \
    X(DUP, None, None, None, 1, 2, "v -> v v")                                                   \
    X(DROP, None, None, None, 1, 0, "v ->")                                                      \
    X(SWAP, None, None, None, 2, 2, "a b -> b a")                                                \
    X(OVER, None, None, None, 2, 3, "a b -> a b a")                                              \
    /* integer arithmetic, 32 bits, overflow checked */                                          \
    X(ADD, None, None, None, 2, 1, "a b -> a+b")                                                 \
    X(SUB, None, None, None, 2, 1, "a b -> a-b")                                                 \
    X(MUL, None, None, None, 2, 1, "a b -> a*b")                                                 \
    X(DIV, None, None, None, 2, 1, "a b -> a div b (toward zero)")                               \
    X(MOD, None, None, None, 2, 1, "a b -> a mod b (sign of a)")                                 \
    X(NEG, None, None, None, 1, 1, "a -> -a")                                                    \
    X(ADDI, Value, None, None, 1, 1, "a -> a+k")                                                 \
    /* comparisons give 0 or 1 */                                                                \
    X(EQ, None, None, None, 2, 1, "a b -> a=b")                                                  \
    X(NE, None, None, None, 2, 1, "a b -> a<>b")                                                 \
    X(LT, None, None, None, 2, 1, "a b -> a<b")                                                  \
    X(LE, None, None, None, 2, 1, "a b -> a<=b")                                                 \
    X(GT, None, None, None, 2, 1, "a b -> a>b")                                                  \
    X(GE, None, None, None, 2, 1, "a b -> a>=b")                                                 \
    /* booleans and sets (bitwise on the words) */                                               \
    X(NOT, None, None, None, 1, 1, "f -> not f (0 or 1)")                                        \
    X(AND, None, None, None, 2, 1, "a b -> a and b (bitwise)")                                   \
    X(OR, None, None, None, 2, 1, "a b -> a or b (bitwise)")                                     \
    X(XOR, None, None, None, 2, 1, "a b -> a xor b (bitwise)")                                   \
    X(BIT, None, None, None, 1, 1, "e -> the set {e}; e outside 0 .. 15 is out of range")        \
    X(IN, None, None, None, 2, 1, "e s -> e in s (false for e outside 0 .. 15)")                 \
    X(COMPLEMENT, None, None, None, 1, 1, "s -> the 16-bit complement of s")                     \
    X(SUBSET, None, None, None, 2, 1, "a b -> every element of a is in b")                       \
    /* run-time checks */                                                                        \
    X(CHECK, Value, Value, None, 1, 1, "v -> v: value out of range unless lo <= v <= hi")        \
    X(INDEX, Value, Value, Size, 2, 1, "a i -> a+(i-lo)*n: subscript out of range unless lo<=i<=hi") \
    X(INDEXU, Value, Size, None, 2, 1, "a i -> a+(i-lo)*n, unchecked")                           \
    X(CASEFAIL, None, None, None, 0, 0, "the case value has no label")                           \
    X(ASSERT, None, None, None, 1, 0, "f -> : assertion failed when f is 0")                     \
    /* control */                                                                                \
    X(JUMP, Label, None, None, 0, 0, "go to L")                                                  \
    X(JUMPF, Label, None, None, 1, 0, "f -> : go to L when f is 0")                              \
    X(JUMPT, Label, None, None, 1, 0, "f -> : go to L when f is not 0")                          \
    X(CALL, Routine, None, None, -1, -1, "args -> [result]: call routine r")                     \
    X(CALLX, External, None, None, -1, -1, "args -> [result]: call library routine e")           \
    X(RET, None, None, None, 0, 0, "return from a procedure (the operand stack is dropped)")     \
    X(RETV, None, None, None, 1, 0, "v -> : return v from a function")                           \
    /* collections: a pointer variable holds a handle */                                         \
    X(NEW, Size, None, None, 1, 0, "p -> : a new zeroed element of n bytes, its handle to p")    \
    X(FREE, None, None, None, 1, 0, "p -> : free the element whose handle is at p; p := nil")    \
    X(DEREF, None, None, None, 1, 1, "h -> a: the element's address; nil or freed is an error")  \
    /* monitors, conditions (a 32-bit variable each) and the clock */                            \
    X(ENTER, Monitor, None, None, 0, 0, "enter monitor m (wait while another is inside)")        \
    X(LEAVE, Monitor, None, None, 0, 0, "leave monitor m")                                       \
    X(WAIT, None, None, None, 1, 0, "c -> : wait on the condition at c")                         \
    X(WAITP, None, None, None, 2, 0, "c p -> : wait on the priority condition at c")             \
    X(SIGNAL, None, None, None, 1, 0, "c -> : wake the first waiter of c, hand it the monitor")   \
    X(EMPTY, None, None, None, 1, 1, "c -> f: nobody waits on c")                                \
    X(BUSY, None, None, None, 1, 0, "n -> : spend n ticks of the virtual clock")                 \
    /* added since the first version of the table, after it, so that no number changes: */       \
    /* a frame word incremented in place, the end of a function, compare-and-jump */              \
    X(INCL, Local, Value, None, 0, 0, "frame word at k := itself + n (overflow checked)")        \
    X(NORETURN, None, None, None, 0, 0, "the function reached its end without return (e)")       \
    X(JEQ, Label, None, None, 2, 0, "a b -> : go to L when a = b")                               \
    X(JNE, Label, None, None, 2, 0, "a b -> : go to L when a <> b")                              \
    X(JLT, Label, None, None, 2, 0, "a b -> : go to L when a < b")                               \
    X(JLE, Label, None, None, 2, 0, "a b -> : go to L when a <= b")                              \
    X(JGT, Label, None, None, 2, 0, "a b -> : go to L when a > b")                               \
    X(JGE, Label, None, None, 2, 0, "a b -> : go to L when a >= b")                              \
    X(JEQI, Value, Label, None, 1, 0, "a -> : go to L when a = k")                               \
    X(JNEI, Value, Label, None, 1, 0, "a -> : go to L when a <> k")                              \
    X(JLTI, Value, Label, None, 1, 0, "a -> : go to L when a < k")                               \
    X(JLEI, Value, Label, None, 1, 0, "a -> : go to L when a <= k")                              \
    X(JGTI, Value, Label, None, 1, 0, "a -> : go to L when a > k")                               \
    X(JGEI, Value, Label, None, 1, 0, "a -> : go to L when a >= k")                              \
    /* what vm/fuse makes of a signedint frame variable's reads and stores; "checked": */       \
    /* value out of range unless -32768 <= v <= 32767, as after CHECK -32768, 32767 */           \
    X(INCL16, Local, Value, None, 0, 0, "signed 16 bits at frame byte k := itself + n, checked") \
    X(ADDL16, Local, None, None, 1, 1, "a -> a + the signed 16 bits at frame byte k")           \
    X(STOREL16C, Local, None, None, 1, 0, "v -> : v, checked, to frame byte k (16 bits)")    \
    /* what vm/fuse makes of an element's address and its load or store */                       \
    X(LOADX8U, Value, Value, None, 2, 1, "a i -> unsigned byte at a+(i-lo): as INDEX lo,hi,1; LOAD8U") \
    X(LOADX32, Value, Value, None, 2, 1, "a i -> 32 bits at a+(i-lo)*4: as INDEX lo,hi,4; LOAD32") \
    X(STORE8I, Value, None, None, 1, 0, "a -> : low byte of v to a")                            \
    /* LOADL16 k and a compare-with-constant jump: go to L when the signed 16 bits at frame */  \
    /* byte k compare so with n */                                                               \
    X(JEQL16, Local, Value, Label, 0, 0, "go to L when frame16 k = n")                           \
    X(JNEL16, Local, Value, Label, 0, 0, "go to L when frame16 k <> n")                          \
    X(JLTL16, Local, Value, Label, 0, 0, "go to L when frame16 k < n")                           \
    X(JLEL16, Local, Value, Label, 0, 0, "go to L when frame16 k <= n")                          \
    X(JGTL16, Local, Value, Label, 0, 0, "go to L when frame16 k > n")                           \
    X(JGEL16, Local, Value, Label, 0, 0, "go to L when frame16 k >= n")

enum class Op : std::uint8_t {
#define HV_VM_ENUM(name, a, b, c, pops, pushes, effect) name,
    HV_VM_OPCODES(HV_VM_ENUM)
#undef HV_VM_ENUM
};

struct OpInfo {
    std::string_view name;
    std::array<Operand, 3> operands;
    int operandCount;
    int pops;    // -1: from the operand
    int pushes;  // -1: from the operand
    std::string_view effect;
};

constexpr int operandCountOf(Operand a, Operand b, Operand c) {
    return (a != Operand::None) + (b != Operand::None) + (c != Operand::None);
}

inline constexpr OpInfo opTable[] = {
#define HV_VM_ROW(name, a, b, c, pops, pushes, effect)                                           \
    OpInfo{#name, {Operand::a, Operand::b, Operand::c},                                          \
           operandCountOf(Operand::a, Operand::b, Operand::c), pops, pushes, effect},
    HV_VM_OPCODES(HV_VM_ROW)
#undef HV_VM_ROW
};

inline constexpr int opCount = static_cast<int>(std::size(opTable));

constexpr const OpInfo& opInfo(Op op) { return opTable[static_cast<int>(op)]; }

// Which operand of an instruction is its jump's label: -1 for an instruction that does not jump.
constexpr int labelOperand(Op op) {
    for (int i = 0; i < opInfo(op).operandCount; ++i)
        if (opInfo(op).operands[static_cast<std::size_t>(i)] == Operand::Label) return i;
    return -1;
}

// The words an instruction takes, its opcode included.
constexpr int instructionWords(Op op) { return 1 + opInfo(op).operandCount; }

// The frame offset of the first local byte of a routine with `paramWords` parameter words.
constexpr std::int32_t linkBytes = 8;
constexpr std::int32_t localBase(std::int32_t paramWords) { return paramWords * 4 + linkBytes; }

static_assert(opCount < 256, "an opcode fits a byte");
static_assert(opInfo(Op::BUSY).name == "BUSY", "the enum and the table follow one list");
static_assert(static_cast<int>(Op::BUSY) == 68,
              "the numbers of the program file's first version stay: new rows go at the end");

}  // namespace vm
