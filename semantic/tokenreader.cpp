// Decoding the token stream and the identifier table file.
#include "semantic/tokenreader.h"

#include <array>

#include "lexgram/outtokens.h"

namespace semantic {
namespace {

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

}  // namespace

TokenStream::TokenStream(std::string_view bytes) : bytes_(bytes) {
    Decoder(bytes_, 0).validate();
}

Token TokenStream::at(std::size_t offset) const { return Decoder(bytes_, offset).token<false>(); }

std::vector<std::string> readIdentifierTable(const std::string& bytes) {
    std::vector<std::string> names;
    names.reserve(identifierSlots);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos || names.size() == identifierSlots)
            throw InputDamage("the identifier table is damaged", at);
        std::size_t stop = end;
        if (stop > at && bytes[stop - 1] == '\r') --stop;
        if (stop - at > 127) throw InputDamage("the identifier table is damaged", at);
        names.emplace_back(bytes, at, stop - at);
        at = end + 1;
    }
    if (names.size() != identifierSlots) throw InputDamage("the identifier table is damaged", at);
    return names;
}

}  // namespace semantic
