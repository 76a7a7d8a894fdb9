// The token stream file: output-token bytes and their operands, gathered in a fixed buffer and
// handed to the I/O package a block at a time. Operand encodings:
//   word: 2 bytes, low byte first;  text: a length byte (0-127) and the characters;
//   integer: the value kind byte, the high word when the kind is 2, then the low word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "iopkg/iopkg.h"

namespace lexgram {

class TokenStream {
public:
    static constexpr std::size_t bufferSize = 16384;
    static constexpr std::size_t maxText = 127;

    // Bytes go to `file` of `io`, which the owner opens (binary) before the first flush.
    TokenStream(iopkg::IoPackage& io, int file) : io_(io), file_(file) {}
    TokenStream(const TokenStream&) = delete;
    TokenStream& operator=(const TokenStream&) = delete;

    void put(std::uint8_t byte) {
        if (used_ == bufferSize) flush();
        buffer_[used_++] = static_cast<char>(byte);
    }
    void putWord(std::uint16_t word) {
        put(static_cast<std::uint8_t>(word & 0xFF));
        put(static_cast<std::uint8_t>(word >> 8));
    }
    void putText(std::string_view text) {
        if (text.size() > maxText) text = text.substr(0, maxText);
        put(static_cast<std::uint8_t>(text.size()));
        for (char c : text) put(static_cast<std::uint8_t>(c));
    }
    void putInteger(std::uint16_t kind, std::uint16_t low, std::uint16_t high) {
        put(static_cast<std::uint8_t>(kind));
        if (kind == 2) putWord(high);
        putWord(low);
    }

    // Hands the gathered bytes to the I/O package.
    void flush() {
        if (used_ > 0) io_.putString(file_, std::string_view(buffer_.data(), used_));
        used_ = 0;
    }
    int file() const { return file_; }

private:
    iopkg::IoPackage& io_;
    int file_;
    std::size_t used_ = 0;
    std::array<char, bufferSize> buffer_{};
};

}  // namespace lexgram
