// The filter of the semantic error reporter: copies the coded stream to the output, replacing
// each code sequence by its message.
//   code sequence = "#" integer [ integer ]     (the second integer only for codes 29 to 36)
//   integer       = { blank | tab | line end } [ "+" | "-" ] digit { digit }
// The character after the last digit goes back to the input and is processed like any other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "iopkg/iopkg.h"

namespace faultmsg {

class IdentifierTable;

class CodeFilter {
public:
    static constexpr std::size_t blockSize = 64 * 1024;

    // `blockCapacity` (1 to blockSize) is how much input is taken at a time; a test makes it
    // small so that code sequences fall across the ends of blocks.
    CodeFilter(iopkg::IoPackage& io, const IdentifierTable& identifiers,
               int input = iopkg::stdInput, int output = iopkg::stdOutput,
               std::size_t blockCapacity = blockSize);

    // Filters until the end of the input, writing through the I/O package: the text between
    // codes as whole runs, messages without a line-feed scan. A code sequence without a
    // well-formed integer throws the input file's "invalid integer input" IoError; whatever
    // was written before it has been flushed first.
    void run();

private:
    bool refill();          // false at the end of the input
    bool nextChar(int& c);  // false at the end of the input
    std::int64_t readInteger();
    std::int64_t readIntegerByCharacter();
    [[noreturn]] void invalidInteger();
    void writeMessage(std::int64_t code);
    void put(std::string_view text);  // message text: never a line feed

    iopkg::IoPackage& io_;
    const IdentifierTable& identifiers_;
    int input_;
    int output_;
    std::size_t blockCapacity_;
    // The input is taken a block of translated characters at a time (a count, so a NUL byte
    // is a character like any other); the unread part is block_[pos_, length_). Handing a
    // character back steps pos_ back: it is always the last one taken from this block.
    char block_[blockSize];
    std::size_t pos_ = 0;
    std::size_t length_ = 0;
    bool ended_ = false;
};

}  // namespace faultmsg
