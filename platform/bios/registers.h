// The register record handed to a BIOS or DOS service: the byte registers AL and AH, the word
// registers BX, CX, DX, SI, DI, and the zero flag a service may hand back. The high and low
// halves of a word register are reached through the helpers below (BH is high(bx), DL low(dx)).
#pragma once

#include <cstdint>

namespace bios {

struct Registers {
    std::uint8_t al = 0;
    std::uint8_t ah = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
    bool zeroFlag = false;  // set by a service, never read by one
};

constexpr std::uint8_t high(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
constexpr std::uint8_t low(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
constexpr void setHigh(std::uint16_t& word, std::uint8_t value) {
    word = static_cast<std::uint16_t>((word & 0x00FF) | (value << 8));
}
constexpr void setLow(std::uint16_t& word, std::uint8_t value) {
    word = static_cast<std::uint16_t>((word & 0xFF00) | value);
}

}  // namespace bios
