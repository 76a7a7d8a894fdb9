// Tokenizer of the table-source notation.
#include "walk/asm/lexer.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace walkasm {

namespace {

// Turns table-source text into a flat token list in one left-to-right pass. The first character at
// each position picks a branch, and that branch moves the index past what it consumed. Tokens are
// stamped with the current line number, so the count may advance only after a line's last token is
// appended. The first fault throws, so a caller gets a complete list or none.
bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool namePart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

}  // namespace

std::vector<Token> tokenize(const std::string& file, const std::string& text) {
    std::vector<Token> out;
    int line = 1;
    auto push = [&](TokenKind kind, std::string s, long n = 0) {
        // Blank lines, comment-only lines and repeated ";" add nothing, so a statement is never
        // empty: "a;;" and a newline give Name, End.
        if (kind == TokenKind::End && (out.empty() || out.back().kind == TokenKind::End)) return;
        out.push_back(Token{kind, std::move(s), n, line});
    };
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        const char c = text[i];
        if (c == '\n') {
            // Pushed before the count moves on, so the End token carries the number of the line it
            // closes.
            push(TokenKind::End, "");
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
            ++i;
        } else if (c == '#') {
            while (i < size && text[i] != '\n') ++i;
        } else if (c == ';') {
            push(TokenKind::End, "");
            ++i;
        } else if (c == ':') {
            push(TokenKind::Colon, ":");
            ++i;
        } else if (c == ',') {
            push(TokenKind::Comma, ",");
            ++i;
        } else if (c == '=') {
            push(TokenKind::Equals, "=");
            ++i;
        } else if (c == '"') {
            std::string s;
            ++i;
            for (;;) {
                if (i >= size || text[i] == '\n')
                    throw SourceError(file, line, "unterminated string");
                if (text[i] == '"') break;
                if (text[i] == '\\' && i + 1 < size && (text[i + 1] == '"' || text[i + 1] == '\\'))
                    ++i;
                s += text[i++];
            }
            ++i;
            if (s.empty()) throw SourceError(file, line, "empty string");
            push(TokenKind::String, s);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '-' && i + 1 < size &&
                    std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            const std::size_t start = i;
            if (c == '-') ++i;
            int base = 10;
            if (text[i] == '0' && i + 1 < size && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                base = 16;
                i += 2;
            }
            const std::size_t digits = i;
            while (i < size && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
            // The run takes letters too, so "12ab" is reported whole as one bad number instead of
            // splitting into a number and a name.
            const std::string spelling = text.substr(start, i - start);
            const std::string body = text.substr(digits, i - digits);
            long value = 0;
            // A bare "0x" has no digits and fails here; the limit of eight does not count the sign
            // or prefix.
            bool ok = !body.empty() && body.size() <= 8;
            for (char d : body) {
                int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                        : std::isxdigit(static_cast<unsigned char>(d))
                            ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                            : 99;
                // The 99 given to non-hex letters exceeds either base. For "0x1F" the value goes
                // 1, then 1 * 16 + 15 = 31.
                if (v >= base) ok = false;
                value = value * base + v;
            }
            if (!ok) throw SourceError(file, line, "bad number '" + spelling + "'");
            if (c == '-') value = -value;
            push(TokenKind::Number, spelling, value);
        } else if (nameStart(c)) {
            const std::size_t start = i;
            while (i < size && namePart(text[i])) ++i;
            push(TokenKind::Name, text.substr(start, i - start));
        } else {
            throw SourceError(file, line, std::string("unexpected character '") + c + "'");
        }
    }
    // Closes a last statement that has no newline. Eof bypasses the helper, so even an empty
    // source yields that one token.
    push(TokenKind::End, "");
    out.push_back(Token{TokenKind::Eof, "", 0, line});
    return out;
}

std::string readSource(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SourceError(file, 0, "cannot open file");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace walkasm
