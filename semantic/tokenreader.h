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

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lexgram/outtokens.h"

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

// The decoder is here so that the checker's reads of one token at a time are inlined: the
// token then stays in registers instead of going through memory field by field.
namespace tokenstream {

namespace O = lexgram::OutToken;

// Which bytes are output tokens, from the front end's own list of codes.
constexpr std::array<bool, 256> knownCodes() {
    std::array<bool, 256> known{};
    for (int c = 0; c <= 4; ++c) known[c] = true;
    for (int c = O::OutAdd; c <= O::OutExitWhen; ++c) known[c] = true;
    for (int c : {33, 81, 87, 94, 126, 127, 128, 129, 130}) known[c] = false;
    known[O::OutFileMark] = known[O::OutLineMark] = known[O::OutEndProgram] = true;
    return known;
}
constexpr std::array<bool, 256> known = knownCodes();
static_assert(O::OutExitWhen == 147 && O::OutFileMark == 200 && O::OutEndProgram == 202);

// Reads one token and its operands from `at`; with `checked`, refuses what the front end does
// not write.
class Decoder {
public:
    Decoder(std::string_view b, std::size_t at) : bytes_(b), at_(at) {}

    template <bool checked>
    Token token() {
        Token t;
        t.offset = static_cast<std::uint32_t>(at_);
        t.code = byte<checked>();
        if (checked && !known[t.code]) fail(t.offset);
        switch (t.code) {
        // OutModule, OutMonitor and OutNew carry the name's slot straight after them.
        case O::OutIdent: case O::OutLineMark: case O::OutModule: case O::OutMonitor:
        case O::OutNew: t.word = word<checked>(); break;
        case O::OutCharLit: t.word = byte<checked>(); break;
        case O::OutNameText: case O::OutString: case O::OutFileMark: text<checked>(t); break;
        case O::OutInteger: integer<checked>(t); break;
        default: break;
        }
        t.next = static_cast<std::uint32_t>(at_);
        return t;
    }

    // The whole stream, checked.
    void validate() {
        if (bytes_.size() > 0xFFFFFFF0u) fail(0);
        std::size_t count = 0;
        std::uint8_t last = 0;
        while (at_ < bytes_.size()) {
            const Token t = token<true>();
            // A stream begins with the main file's mark and the first line mark.
            if ((count == 0 && t.code != O::OutFileMark) || (count == 1 && t.code != O::OutLineMark))
                fail(t.offset);
            ++count;
            last = t.code;
            if (t.code == O::OutEndProgram) {
                if (at_ != bytes_.size()) fail(at_);
                break;
            }
        }
        if (count < 2 || last != O::OutEndProgram) fail(bytes_.size());
    }

private:
    [[noreturn]] void fail(std::size_t where) const {
        throw InputDamage("the token stream is damaged", where);
    }
    template <bool checked>
    std::uint8_t byte() {
        if (checked && at_ >= bytes_.size()) fail(at_);
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    template <bool checked>
    std::uint16_t word() {
        const std::uint16_t low = byte<checked>();
        return static_cast<std::uint16_t>(low | (byte<checked>() << 8));
    }
    template <bool checked>
    void text(Token& t) {
        const std::size_t start = at_;
        const std::uint8_t n = byte<checked>();
        if (checked && (n > 127 || bytes_.size() - at_ < n)) fail(start);
        t.textStart = static_cast<std::uint32_t>(at_);
        t.textLength = n;
        at_ += n;
    }
    template <bool checked>
    void integer(Token& t) {
        const std::size_t start = at_;
        const std::uint8_t kind = byte<checked>();
        std::uint32_t high = 0;
        if (kind == 2) high = word<checked>();
        const std::uint32_t low = word<checked>();
        const std::int64_t v = static_cast<std::int64_t>((high << 16) | low);
        const bool fits = (kind == 0 && v <= 32767) || (kind == 1 && v >= 32768 && v <= 65535) ||
                          (kind == 2 && v >= 65536 && v <= 2147483647);
        if (checked && !fits) fail(start);
        t.value = v;
    }

    std::string_view bytes_;
    std::size_t at_;
};

}  // namespace tokenstream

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

inline Token TokenStream::at(std::size_t offset) const {
    return tokenstream::Decoder(bytes_, offset).token<false>();
}

}  // namespace semantic
