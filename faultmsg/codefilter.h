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
    CodeFilter(iopkg::IoPackage& io, const IdentifierTable& identifiers,
               int input = iopkg::stdInput, int output = iopkg::stdOutput);

    // Filters until the end of the input and hands all output to the I/O package. A code
    // sequence without a well-formed integer throws the input file's "invalid integer input"
    // IoError; whatever was written before it has been handed on first.
    void run();

private:
    bool refill();          // false at the end of the input
    bool nextChar(int& c);  // false at the end of the input
    std::int64_t readInteger();
    [[noreturn]] void invalidInteger();
    void writeMessage(std::int64_t code);
    void put(std::string_view text);
    void handOn();  // the collected output to the I/O package

    iopkg::IoPackage& io_;
    const IdentifierTable& identifiers_;
    int input_;
    int output_;
    // The input is taken a line at a time (a count, so a NUL byte is a character like any
    // other); the unread part is line_[pos_, length_). Handing a character back steps pos_ back.
    char line_[iopkg::maxLineLength + 1];
    std::size_t pos_ = 0;
    std::size_t length_ = 0;
    bool ended_ = false;
    // Output is collected here and handed on in large pieces.
    char out_[8192];
    std::size_t outLength_ = 0;
};

}  // namespace faultmsg
