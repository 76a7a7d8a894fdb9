// DOS function 33h: the Ctrl-Break checking flag, kept as a value (on Linux nothing checks it).
// AL=00h reads the flag into DL; AL=01h sets it from DL.
#pragma once

#include "platform/bios/registers.h"

namespace dos {

class BreakFlag {
public:
    void call(bios::Registers& regs);  // interrupt 21h, AH=33h
    bool checking() const { return checking_; }

private:
    bool checking_ = false;
};

}  // namespace dos
