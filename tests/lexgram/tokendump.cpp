// The token stream printer.
#include "tests/lexgram/tokendump.h"

#include <cstdint>

#include "lexgram/outtokens.h"

namespace lexgram::test {

namespace {

// Turns a byte stream of tokens into one readable line. tokenName looks each code byte up by value
// in OutToken::entries, and the switch in dumpTokens then reads the operands belonging to that
// code. The three lambdas share the index i with the main loop, so after a complete token i stands
// on the next code byte. An unknown code or a cut-off operand ends the dump, since the start of
// the next token is then unknown.
std::string_view tokenName(unsigned code) {
    for (const auto& e : OutToken::entries)
        if (e.value == code) return e.name.substr(3);  // without "Out"
    return {};
}

}  // namespace

std::string dumpTokens(const std::string& stream, const std::vector<std::string>& identifiers) {
    std::string out;
    std::size_t i = 0;
    auto byte = [&](unsigned& b) {
        if (i >= stream.size()) return false;
        b = static_cast<unsigned char>(stream[i++]);
        return true;
    };
    // Low byte first: 34h 12h gives 1234h. The || keeps the reads in that order and skips the
    // second at the end of the stream.
    auto word = [&](unsigned& w) {
        unsigned lo, hi;
        if (!byte(lo) || !byte(hi)) return false;
        w = lo | hi << 8;
        return true;
    };
    // A length byte, then that many characters, so a text has at most 255. The bound is checked
    // first because substr would silently shorten a text that is cut off.
    auto text = [&](std::string& t) {
        unsigned n;
        if (!byte(n) || i + n > stream.size()) return false;
        t = stream.substr(i, n);
        i += n;
        return true;
    };
    while (i < stream.size()) {
        unsigned code = static_cast<unsigned char>(stream[i++]);
        std::string_view name = tokenName(code);
        if (name.empty()) return out + "<bad token " + std::to_string(code) + ">";
        if (!out.empty()) out += ' ';
        out += name;
        bool ok = true;
        unsigned w = 0, b = 0;
        std::string t;
        switch (code) {
        case OutToken::OutIdent:
        case OutToken::OutModule:
        case OutToken::OutMonitor:
        case OutToken::OutNew:
            if ((ok = word(w)))
                out +=
                    "(" +
                    (w < identifiers.size() && !identifiers[w].empty() ? identifiers[w]
                                                                       : "#" + std::to_string(w)) +
                    ")";
            break;
        case OutToken::OutNameText:
        case OutToken::OutString:
        case OutToken::OutFileMark:
            if ((ok = text(t))) out += "(" + t + ")";
            break;
        case OutToken::OutInteger: {
            unsigned kind, high = 0, low;
            // Kind 2 has a high word before the low one; for other kinds high stays 0. Operand
            // bytes 02 01 00 05 00 give high 1 and low 5, printed as (2:65541).
            ok = byte(kind) && (kind != 2 || word(high)) && word(low);
            if (ok) {
                std::uint32_t v = (std::uint32_t(high) << 16) | low;
                out += "(" + std::to_string(kind) + ":" + std::to_string(v) + ")";
            }
            break;
        }
        case OutToken::OutCharLit:
            if ((ok = byte(b)))
                out += b > 32 && b < 127 ? "(" + std::string(1, char(b)) + ")"
                                         : "(#" + std::to_string(b) + ")";
            break;
        case OutToken::OutLineMark:
            if ((ok = word(w))) out += "(" + std::to_string(w) + ")";
            break;
        // Tokens without operands. A token that carries some needs its own case, or its operand
        // bytes would be read as token codes.
        default: break;
        }
        if (!ok) return out + " <bad operand>";
    }
    return out;
}

}  // namespace lexgram::test
