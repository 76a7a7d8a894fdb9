// The machine's plain loop: a switch over the opcode, one case per block of execute.inc. The
// reference that the threaded loop (execfast.cpp) is tested against.
#include "vm/loop.h"
#include "vm/machine.h"
#include "vm/opcodes.h"

#include <cstring>
#include <utility>

namespace vm {

Machine::Stop Machine::executePlain(Process& p) {
    HV_VM_LOOP_REGISTERS;
    for (;;) {
        switch (static_cast<Op>(code[pc])) {
#define VM_OP(name) case Op::name:
#define VM_NEXT break
#include "vm/execute.inc"
#undef VM_OP
#undef VM_NEXT
        }
    }
}

}  // namespace vm
