// The pass's one diagnostics sink. Each diagnostic is one line on standard output,
//   "Line " N " of " FILE ": " MESSAGE
// with the line and file of the last line mark before the point of the error. A message from
// the message table is written as its code sequence for faultmsg ("#36 12": code 36 naming
// identifier slot 12; "#62"); a message without a code is plain text, which never holds "#".
// Codes 10 and 11 are warnings; everything else is serious.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace semantic {

struct Position {
    std::string_view file;
    std::uint16_t line = 0;
};

class Diagnostics {
public:
    void coded(const Position& at, int code);
    void named(const Position& at, int code, std::uint16_t slot);  // codes 29 to 36
    void plain(const Position& at, std::string_view text);         // serious

    int serious() const { return serious_; }
    const std::string& text() const { return text_; }

private:
    void start(const Position& at);

    std::string text_;
    int serious_ = 0;
};

}  // namespace semantic
