// The machine's threaded loop: the same body as the plain loop (execute.inc), each block ending
// in a jump straight to the next instruction's block through a table of label addresses (a GNU
// extension, kept to this file), which saves the switch's bounds check and shared branch.
#include "vm/loop.h"
#include "vm/machine.h"
#include "vm/opcodes.h"

#include <cstring>
#include <utility>

#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-label-as-value"
#endif

namespace vm {

Machine::Stop Machine::executeFast(Process& p) {
    HV_VM_LOOP_REGISTERS;
#define VM_LABEL(name, a, b, c, pops, pushes, effect) &&op_##name,
    static const void* const labels[] = {HV_VM_OPCODES(VM_LABEL)};
#undef VM_LABEL
#define VM_OP(name) op_##name:
#define VM_NEXT goto* labels[code[pc]]
    VM_NEXT;
#include "vm/execute.inc"
#undef VM_OP
#undef VM_NEXT
}

}  // namespace vm
