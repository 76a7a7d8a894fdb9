// The end of the program decided deep in the call stack (the key script ran out, the keyboard
// is gone, an interrupt key in cooked mode, no terminal to use). It is thrown with the exit
// status and caught in main, so that every owner on the way is destroyed as usual and the
// program leaves through main. It is not a std::exception: nothing that handles failures
// takes it by mistake.
#pragma once

namespace bios {

struct ProgramEnd {
    int status;
};

}  // namespace bios
