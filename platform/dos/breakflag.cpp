// The break-checking flag of DOS function 33h, kept as a value.
#include "platform/dos/breakflag.h"

namespace dos {

void BreakFlag::call(bios::Registers& regs) {
    switch (regs.al) {
    case 0x00:  // get: DL = flag
        bios::setLow(regs.dx, checking_ ? 1 : 0);
        break;
    case 0x01:  // set from DL
        checking_ = bios::low(regs.dx) != 0;
        break;
    case 0x02:  // set from DL, DL = the flag as it was
    {
        const bool was = checking_;
        checking_ = bios::low(regs.dx) != 0;
        bios::setLow(regs.dx, was ? 1 : 0);
        break;
    }
    default:  // unknown subfunction: AL = FFh, as DOS answers it
        regs.al = 0xFF;
        break;
    }
}

}  // namespace dos
