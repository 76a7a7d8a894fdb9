// Key words of the PC keyboard as the keyboard services deliver them to both builds: the
// character code in the low byte and the scan code in the high byte. Keys without a character
// (arrows, Ins, Del, F1 to F4, Alt-C) have character code 0 and are known by their scan code;
// the layers above turn those into 128 + scan code.
#pragma once

#include <cstdint>

#include "platform/bios/backend.h"

namespace bios {

constexpr KeyWord keyWord(std::uint8_t character, std::uint8_t scan) {
    return static_cast<KeyWord>(character | (scan << 8));
}
constexpr std::uint8_t keyCharacter(KeyWord key) { return static_cast<std::uint8_t>(key & 0xFF); }
constexpr std::uint8_t keyScan(KeyWord key) { return static_cast<std::uint8_t>(key >> 8); }

// Scan codes of the keys that deliver character code 0.
namespace scan {
constexpr std::uint8_t altC = 0x2E;
constexpr std::uint8_t f1 = 0x3B;
constexpr std::uint8_t f2 = 0x3C;
constexpr std::uint8_t f3 = 0x3D;
constexpr std::uint8_t f4 = 0x3E;
constexpr std::uint8_t up = 0x48;
constexpr std::uint8_t left = 0x4B;
constexpr std::uint8_t right = 0x4D;
constexpr std::uint8_t down = 0x50;
constexpr std::uint8_t ins = 0x52;
constexpr std::uint8_t del = 0x53;
constexpr std::uint8_t home = 0x47;
constexpr std::uint8_t pageUp = 0x49;
constexpr std::uint8_t end = 0x4F;
constexpr std::uint8_t pageDown = 0x51;
}  // namespace scan

namespace key {
constexpr KeyWord enter = keyWord(13, 0x1C);
constexpr KeyWord escape = keyWord(27, 0x01);
constexpr KeyWord tab = keyWord(9, 0x0F);
constexpr KeyWord backspace = keyWord(8, 0x0E);
constexpr KeyWord up = keyWord(0, scan::up);
constexpr KeyWord down = keyWord(0, scan::down);
constexpr KeyWord left = keyWord(0, scan::left);
constexpr KeyWord right = keyWord(0, scan::right);
constexpr KeyWord ins = keyWord(0, scan::ins);
constexpr KeyWord del = keyWord(0, scan::del);
constexpr KeyWord f1 = keyWord(0, scan::f1);
constexpr KeyWord f2 = keyWord(0, scan::f2);
constexpr KeyWord f3 = keyWord(0, scan::f3);
constexpr KeyWord f4 = keyWord(0, scan::f4);
constexpr KeyWord altC = keyWord(0, scan::altC);
constexpr KeyWord home = keyWord(0, scan::home);
constexpr KeyWord end = keyWord(0, scan::end);
constexpr KeyWord pageUp = keyWord(0, scan::pageUp);
constexpr KeyWord pageDown = keyWord(0, scan::pageDown);
}  // namespace key

// The key word a US PC keyboard delivers for a character code: printable characters and control
// characters get the scan code of their key (Ctrl-A that of A, 13 that of Enter, 8 Backspace);
// codes without a key of their own (128 to 255, typed through Alt and the keypad) get scan 0.
KeyWord keyForCharacter(std::uint8_t character);

// The key word for Ctrl and a letter (either case).
KeyWord controlKey(char letter);

}  // namespace bios
