// The key codes of the environment: a key is one character code. Keys whose BIOS character code
// is 0 become 128 plus their scan code, so those codes are derived here from the scan codes the
// platform layer delivers. Names are those of the IBM PC keyboard. This is the one table of key
// codes: the terminal layer, the line editor, command input and the dispatch tables use it.
#pragma once

#include <cstdint>

#include "platform/bios/keys.h"

namespace screen::keys {

constexpr unsigned char fromScan(std::uint8_t scan) {
    return static_cast<unsigned char>(128 + scan);
}

constexpr unsigned char ctrlC = 3;
constexpr unsigned char ctrlD = 4;
constexpr unsigned char backspace = 8;
constexpr unsigned char tab = 9;
constexpr unsigned char lineFeed = 10;
constexpr unsigned char enter = 13;
constexpr unsigned char ctrlN = 14;
constexpr unsigned char ctrlR = 18;
constexpr unsigned char ctrlT = 20;
constexpr unsigned char ctrlU = 21;
constexpr unsigned char ctrlZ = 26;
constexpr unsigned char escape = 27;
constexpr unsigned char del127 = 127;
constexpr unsigned char ctrlBreak = 128;  // raw mode: a key word of 0
constexpr unsigned char altC = fromScan(bios::scan::altC);
constexpr unsigned char f1 = fromScan(bios::scan::f1);
constexpr unsigned char f2 = fromScan(bios::scan::f2);
constexpr unsigned char f3 = fromScan(bios::scan::f3);
constexpr unsigned char f4 = fromScan(bios::scan::f4);
constexpr unsigned char upArrow = fromScan(bios::scan::up);
constexpr unsigned char leftArrow = fromScan(bios::scan::left);
constexpr unsigned char rightArrow = fromScan(bios::scan::right);
constexpr unsigned char downArrow = fromScan(bios::scan::down);
constexpr unsigned char ins = fromScan(bios::scan::ins);
constexpr unsigned char del = fromScan(bios::scan::del);

// Ctrl-N as a command: accepted everywhere, does nothing. Keys that end a command without
// one of their own become this command.
constexpr unsigned char nullCommand = ctrlN;

static_assert(altC == 174 && f1 == 187 && f4 == 190 && upArrow == 200 && leftArrow == 203 &&
              rightArrow == 205 && downArrow == 208 && ins == 210 && del == 211);

}  // namespace screen::keys
