// The message table of the semantic error reporter: one entry for each code from 10 to 164.
// Codes 29 to 36 carry two texts, printed around an identifier's name in double quotes; every
// other code has one text. No text holds a line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace faultmsg {

constexpr long firstCode = 10;
constexpr long lastCode = 164;
constexpr std::size_t maxTextLength = 100;  // the texts of one code together, at most

struct Message {
    long code;
    std::string_view first;   // the whole text, or the text before the identifier's name
    std::string_view second;  // the text after the name; empty for codes without an identifier
};

// The entry for `code`, or nullptr when the code is outside 10 to 164.
const Message* findMessage(std::int64_t code);

// True for the codes that are followed by an identifier number (29 to 36).
inline bool namesIdentifier(const Message& message) { return !message.second.empty(); }

}  // namespace faultmsg
