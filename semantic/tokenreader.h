// Reading what the front-end pass wrote: the token stream (output-token bytes with their
// operands) and the identifier table file (one name a line, 1201 lines).
//
// The whole stream is checked before checking the program starts, so that the checker never
// meets a damaged byte: an unknown token code, an operand cut off by the end of the file, an
// integer of an unknown kind or outside its kind's range, a stream that does not begin with a
// file mark and a line mark or does not end with the end-of-program token (and nothing after
// it) is refused with the byte offset where reading stopped. The checker then decodes one token
// at a time from the bytes (nothing is kept per token).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace semantic {

// A damaged, truncated or foreign token stream or identifier table.
struct InputDamage : std::runtime_error {
    InputDamage(const std::string& what, std::size_t byte) : std::runtime_error(what), offset(byte) {}
    std::size_t offset;
};

struct Token {
    std::uint8_t code = 0;
    std::uint16_t word = 0;       // OutIdent, OutModule, OutMonitor, OutNew: the slot; OutLineMark: the line; OutCharLit: the char
    std::int64_t value = 0;       // OutInteger: the value
    std::uint32_t textStart = 0;  // OutNameText, OutString, OutFileMark: the text in the stream
    std::uint8_t textLength = 0;
    std::uint32_t offset = 0;     // of the token's byte in the stream
    std::uint32_t next = 0;       // of the following token
};

class TokenStream {
public:
    // Reads `bytes` where they are: they must outlive the stream. Throws InputDamage.
    explicit TokenStream(std::string_view bytes);

    // The token at `offset`: 0, or the `next` of a token other than the end of the program.
    Token at(std::size_t offset) const;
    std::string_view text(const Token& t) const {
        return bytes_.substr(t.textStart, t.textLength);
    }
    std::size_t size() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// The names of the identifier table file, by slot. Throws InputDamage for a file that is not
// 1201 lines of at most 127 characters each.
std::vector<std::string> readIdentifierTable(const std::string& bytes);

constexpr std::size_t identifierSlots = 1201;

}  // namespace semantic
