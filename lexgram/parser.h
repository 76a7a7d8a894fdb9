// The parser: the parser instance of the table machine and its host side. It reads tokens from
// the scanner and writes the token stream while its table program (lexgram/parser.walk) checks
// the syntax. The host side holds:
//   - the current token (a token code, or the error token while a syntax error is recovered
//     from) and the last accepted identifier or literal (kind, text, value);
//   - the current line number and file name, taken from the line-start and new-file tokens,
//     which the token fetch absorbs; the file-changed and line-break flags;
//   - the nine semantic operations (14-22) and the parser diagnostics 1, 2, 3 and 10 with the
//     token display of "Syntax error at ".
// All state is fixed in size; nothing is allocated per token.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lexgram/diagnostics.h"
#include "lexgram/outtokens.h"
#include "lexgram/parserTable.h"
#include "lexgram/scanner.h"
#include "lexgram/tokencodes.h"
#include "lexgram/tokenstream.h"
#include "walk/machine.h"

namespace lexgram {

// Parser diagnostic codes.
namespace ParserDiag {
inline constexpr walk::Word SyntaxError = 1;      // "Syntax error at " + the token display
inline constexpr walk::Word UnexpectedEnd = 2;    // "Syntax error (unexpected end of file)"
inline constexpr walk::Word Extraneous = 3;       // "Syntax error (extraneous program text)"
inline constexpr walk::Word NestingTooDeep = 10;  // fatal
}  // namespace ParserDiag

// Message text of parser diagnostic 1, 2, 3 or 10 (empty for any other code).
std::string_view parserMessage(walk::Word code);

// The display of a token in "Syntax error at ": the spelling in double quotes. Identifiers,
// integers and keywords show their text as scanned, a character literal "$" and its text in
// escaped form, a string literal its escaped text in quotes, a symbol its spelling. Writes into
// `out` (room for displayCapacity characters) and returns the display.
inline constexpr std::size_t displayCapacity = 2 * 127 + 8;
std::string_view tokenDisplay(walk::Word code, std::string_view text, char* out);

class Parser {
public:
    static constexpr std::size_t maxText = 127;

    Parser(Scanner& scanner, Diagnostics& diagnostics, TokenStream& out);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The token fetch done once before the machine starts: the first real token.
    void fetchFirst() { accept(); }
    // Runs the table program once, until its main rule returns or the run stops. Clears the
    // pass's "continue" flag when it ends.
    walk::Outcome run();
    // Reports diagnostic 3 at the current token (the driver's check after the run).
    void reportExtraneous() { diagnose(ParserDiag::Extraneous, {}); }

    walk::Word token() const { return current_; }
    std::uint16_t lineNumber() const { return line_; }
    std::string_view fileName() const { return {fileName_.data(), fileNameLength_}; }

    // The machine's host side (called by walk::Machine only).
    static constexpr std::size_t stackCapacity = 127;
    static constexpr bool recovers = true;
    static constexpr walk::Recovery codes{Token::Semicolon,       Token::LineStart,
                                          Token::EndOfFile,       Token::StringLit + 1,
                                          ParserDiag::SyntaxError, ParserDiag::UnexpectedEnd};
    walk::Word current() const { return current_; }
    inline void accept();
    walk::Flow emit(walk::Word value) {
        if (!diagnostics_.continuing()) return walk::Flow::Stop;
        out_.put(static_cast<std::uint8_t>(value & 0xFF));
        return walk::Flow::Go;
    }
    walk::Flow report(walk::Word code);
    inline walk::Flow semantic(walk::Word op, walk::Registers& r);
    walk::Flow overflow() { return report(ParserDiag::NestingTooDeep); }
    walk::Flow marker(walk::Word, std::size_t) { return walk::Flow::Go; }
    void setCurrent(walk::Word token) { current_ = token; }
    bool lineBreak() const { return lineBreak_; }
    void clearLineBreak() { lineBreak_ = false; }
    void placeholder(walk::Word kind);

private:
    // The last accepted identifier or literal.
    struct LastToken {
        walk::Word kind = 0;
        std::uint8_t length = 1;
        std::array<char, maxText> text{'?'};
        TokenValue value{};
        std::string_view view() const { return {text.data(), length}; }
    };

    walk::Flow diagnose(walk::Word code, std::string_view detail);
    void writeLineMark();

    Scanner& scanner_;
    Diagnostics& diagnostics_;
    TokenStream& out_;
    walk::Machine<Parser> machine_;

    walk::Word current_ = Token::LineStart;
    LastToken last_;
    walk::Word savedValue_ = 0;
    std::uint16_t line_ = 0;
    std::array<char, maxText> fileName_{};
    std::uint8_t fileNameLength_ = 0;
    bool fileChanged_ = false;
    bool lineBreak_ = false;
    std::array<char, displayCapacity> display_{};
};

// Token fetch: keep the token being accepted if it is an identifier or literal, then ask the
// scanner for tokens until a real one comes, absorbing line starts and file changes.
inline void Parser::accept() {
    if (current_ <= Token::StringLit) {
        std::string_view text = scanner_.text();
        last_.kind = current_;
        last_.length = static_cast<std::uint8_t>(text.size() < maxText ? text.size() : maxText);
        // A copy of the whole buffer's size, which the compiler does in a few wide moves; the
        // characters past the length are not used.
        std::memcpy(last_.text.data(), scanner_.textBuffer(), maxText);
        last_.value = scanner_.value();
    }
    lineBreak_ = false;
    for (;;) {
        scanner_.next();
        const walk::Word code = scanner_.code();
        if (code == Token::LineStart) {
            line_ = scanner_.value().low;
            lineBreak_ = true;
        } else if (code == Token::NewFile) {
            std::string_view name = scanner_.text();
            fileNameLength_ = static_cast<std::uint8_t>(name.size() < maxText ? name.size() : maxText);
            std::memcpy(fileName_.data(), name.data(), fileNameLength_);
            fileChanged_ = true;
        } else {
            current_ = code;
            return;
        }
    }
}

// The semantic operations. While a syntax error is being recovered from they write the
// placeholder values: slot and integer 0, text "?".
inline walk::Flow Parser::semantic(walk::Word op, walk::Registers& r) {
    if (!diagnostics_.continuing()) return walk::Flow::Stop;
    const bool placeholder = machine_.recovering();
    // The frequent operations first, tested one by one: a jump table here would be one more
    // hard-to-predict jump per operation.
    if (op == ParserOp::WriteValue) {
        out_.putWord(placeholder ? 0 : last_.value.low);
        return walk::Flow::Go;
    }
    if (op == ParserOp::WriteLineMark) {
        writeLineMark();
        return walk::Flow::Go;
    }
    if (op == ParserOp::ResultIsToken) {
        r.result = current_;
        return walk::Flow::Go;
    }
    switch (op) {
        case ParserOp::SaveValue:
            savedValue_ = placeholder ? 0 : last_.value.low;
            break;
        case ParserOp::WriteSavedValue:
            out_.putWord(placeholder ? 0 : savedValue_);
            break;
        case ParserOp::WriteText:
        case ParserOp::WriteStringText:
            out_.putText(placeholder ? std::string_view("?") : last_.view());
            break;
        case ParserOp::WriteInteger:
            if (placeholder)
                out_.putInteger(0, 0, 0);
            else
                out_.putInteger(last_.value.kind, last_.value.low, last_.value.high);
            break;
        case ParserOp::WriteChar:
            out_.put(static_cast<std::uint8_t>(placeholder || last_.length == 0 ? '?' : last_.text[0]));
            break;
        default:
            break;
    }
    return walk::Flow::Go;
}

}  // namespace lexgram
