// DOS function 33h on the kept break-checking flag.
#include "platform/dos/breakflag.h"

#include <gtest/gtest.h>

namespace {

struct Step {
    std::uint8_t al;
    std::uint8_t dl;          // DL handed in
    std::uint8_t expectedAl;  // AL handed back
    std::uint8_t expectedDl;  // DL handed back
    bool checking;            // flag afterwards
};

TEST(BreakFlag, GetAndSet) {
    const Step steps[] = {
        {0x00, 0x55, 0x00, 0, false},  // starts off
        {0x01, 1, 0x01, 1, true},        {0x00, 0, 0x00, 1, true},
        {0x01, 0, 0x01, 0, false},       {0x01, 7, 0x01, 7, true},  // any non-zero DL sets it
        {0x02, 0, 0x02, 1, false},        // set and hand back the old state
        {0x09, 0x33, 0xFF, 0x33, false},  // unknown subfunction
    };
    dos::BreakFlag flag;
    int i = 0;
    for (const Step& s : steps) {
        bios::Registers regs;
        regs.ah = 0x33;
        regs.al = s.al;
        regs.dx = static_cast<std::uint16_t>(0xAB00 | s.dl);
        flag.call(regs);
        EXPECT_EQ(regs.al, s.expectedAl) << "step " << i;
        EXPECT_EQ(bios::low(regs.dx), s.expectedDl) << "step " << i;
        EXPECT_EQ(bios::high(regs.dx), 0xAB) << "step " << i;
        EXPECT_EQ(flag.checking(), s.checking) << "step " << i;
        ++i;
    }
}

}  // namespace
