// Scan codes of the US PC keyboard for the characters it types.
#include "platform/bios/keys.h"

#include <array>
#include <cctype>

namespace bios {

namespace {

// Scan code of each letter key, a to z.
constexpr std::array<std::uint8_t, 26> letterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Scan code of each printable character from blank (32) to '~' (126), letters excluded (0 here).
constexpr std::array<std::uint8_t, 95> printableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0,    0,    0,    0,    0,    0,    0,     // @ A..G
    0,    0,    0,    0,    0,    0,    0,    0,     // H..O
    0,    0,    0,    0,    0,    0,    0,    0,     // P..W
    0,    0,    0,    0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0,    0,    0,    0,    0,    0,    0,     // ` a..g
    0,    0,    0,    0,    0,    0,    0,    0,     // h..o
    0,    0,    0,    0,    0,    0,    0,    0,     // p..w
    0,    0,    0,    0x1A, 0x2B, 0x1B, 0x29};       // x y z { | } ~

}  // namespace

KeyWord keyForCharacter(std::uint8_t character) {
    switch (character) {
    case 0: return keyWord(0, 0x03);  // Ctrl-@: never the Ctrl-Break word 0
    case 8: return key::backspace;
    case 9: return key::tab;
    case 13: return key::enter;
    case 27: return key::escape;
    case 127: return keyWord(127, 0x0E);  // Ctrl-Backspace
    default: break;
    }
    if (character >= 1 && character <= 26) return keyWord(character, letterScan[character - 1]);
    if (std::isalpha(character) && character < 128) {
        return keyWord(character, letterScan[std::tolower(character) - 'a']);
    }
    if (character >= 32 && character <= 126)
        return keyWord(character, printableScan[character - 32]);
    return keyWord(character, 0);
}

KeyWord controlKey(char letter) {
    int lower = std::tolower(static_cast<unsigned char>(letter));
    return keyWord(static_cast<std::uint8_t>(lower - 'a' + 1), letterScan[lower - 'a']);
}

}  // namespace bios
