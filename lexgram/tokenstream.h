// The token stream file: output-token bytes and their operands, gathered in a fixed buffer and
// handed to the I/O package a block at a time. Operand encodings:
//   word: 2 bytes, low byte first;  text: a length byte (0-127) and the characters;
//   integer: the value kind byte, the high word when the kind is 2, then the low word.
// A writer asks ready() once per operation and then writes up to maxRecord bytes unchecked: the
// buffer has that much room past the block, and the block is handed over at the next ready().
// Once the pass stops (stop()), ready() is false: nothing more is written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "iopkg/iopkg.h"

namespace lexgram {

class TokenStream {
public:
    static constexpr std::size_t bufferSize = 16384;  // the block handed to the I/O package
    static constexpr std::size_t maxText = 127;
    // The most one operation writes after ready(): a file mark with its name, then a line mark.
    static constexpr std::size_t maxRecord = 1 + 1 + maxText + 1 + 2;

    // Bytes go to `file` of `io`, which the owner opens (binary) before the first block is full.
    TokenStream(iopkg::IoPackage& io, int file) : io_(io), file_(file) {}
    TokenStream(const TokenStream&) = delete;
    TokenStream& operator=(const TokenStream&) = delete;

    // True when up to maxRecord bytes may be written now; false once the stream is stopped.
    bool ready() { return used_ < limit_ || handOver(); }

    // Unchecked writes, within maxRecord bytes of a ready() that was true.
    void put(std::uint8_t byte) { buffer_[used_++] = static_cast<char>(byte); }
    void putWord(std::uint16_t word) {
        buffer_[used_] = static_cast<char>(word & 0xFF);
        buffer_[used_ + 1] = static_cast<char>(word >> 8);
        used_ += 2;
    }
    void putText(std::string_view text) {
        if (text.size() > maxText) text = text.substr(0, maxText);
        buffer_[used_] = static_cast<char>(text.size());
        std::memcpy(&buffer_[used_ + 1], text.data(), text.size());
        used_ += 1 + text.size();
    }
    void putInteger(std::uint16_t kind, std::uint16_t low, std::uint16_t high) {
        put(static_cast<std::uint8_t>(kind));
        if (kind == 2) putWord(high);
        putWord(low);
    }

    // The pass has stopped: every further ready() is false. The gathered bytes stay for flush.
    void stop() {
        stopped_ = true;
        limit_ = 0;
    }
    // Hands every gathered byte to the I/O package: full blocks first, then the rest.
    void flush() {
        while (used_ >= bufferSize) handOverBlock();
        if (used_ > 0) io_.putString(file_, std::string_view(buffer_.data(), used_));
        used_ = 0;
    }
    int file() const { return file_; }

private:
    // ready() past the block: hands the block over, unless the stream is stopped.
    bool handOver() {
        if (stopped_) return false;
        handOverBlock();
        return true;
    }
    void handOverBlock() {
        io_.putString(file_, std::string_view(buffer_.data(), bufferSize));
        used_ -= bufferSize;
        std::memmove(buffer_.data(), buffer_.data() + bufferSize, used_);
    }

    iopkg::IoPackage& io_;
    int file_;
    std::size_t used_ = 0;
    std::size_t limit_ = bufferSize;
    bool stopped_ = false;
    std::array<char, bufferSize + maxRecord> buffer_{};
};

}  // namespace lexgram
