// The parser: the parser instance of the table machine and its host side. It reads tokens from
// its scanner and writes its token stream while its table program (lexgram/parser.walk) checks
// the syntax; it holds both, so that the loop reaches them without a reference to follow. The
// host side holds:
//   - the current token (a token code, or the error token while a syntax error is recovered
//     from) and the last accepted identifier or literal (kind, text, value);
//   - the current line number and file name, taken from the line-start and new-file tokens,
//     which the token fetch absorbs; the file-changed and line-break flags;
//   - the nine semantic operations (14-22) and the parser diagnostics 1, 2, 3 and 10 with the
//     token display of "Syntax error at ".
// All state is fixed in size; nothing is allocated per token. The writers of the token stream
// ask its ready() once per output token or operation; it turns false when the pass stops (the
// diagnostics sink stops the stream), which ends the run at the next write.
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
#include "walk/parserdiag.h"

namespace lexgram {

// Parser diagnostic codes and their messages, as every parser host of the table machine has them.
namespace ParserDiag = walk::ParserDiag;
using walk::parserMessage;

// The display of a token in "Syntax error at ": the spelling in double quotes. Identifiers,
// integers and keywords show their text as scanned, a character literal "$" and its text in
// escaped form, a string literal its escaped text in quotes, a symbol its spelling. Writes into
// `out` (room for displayCapacity characters) and returns the display.
inline constexpr std::size_t displayCapacity = 2 * 127 + 8;
std::string_view tokenDisplay(walk::Word code, std::string_view text, char* out);

class Parser {
public:
    static constexpr std::size_t maxText = 127;

    // The parser holds its scanner (reading through `io`, entering names in `identifiers`) and
    // its token stream (file `tokenFile` of `io`), next to the state the loop works on.
    Parser(iopkg::IoPackage& io, Diagnostics& diagnostics, IdentifierTable& identifiers,
           int tokenFile);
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
    TokenStream& tokens() { return out_; }
    Scanner& scanner() { return scanner_; }
    const Scanner& scanner() const { return scanner_; }
    std::uint16_t lineNumber() const { return line_; }
    std::string_view fileName() const { return {fileName_.data(), fileNameLength_}; }

    // The machine's host side (called by walk::Machine only).
    static constexpr std::size_t stackCapacity = 127;
    static constexpr bool recovers = true;
    // The operations run most often, most frequent first: each has a handler of its own.
    static constexpr std::array<walk::Word, 4> frequentOperations{
        ParserOp::WriteValue, ParserOp::WriteLineMark, ParserOp::ResultIsToken,
        ParserOp::WriteInteger};
    static constexpr walk::Recovery codes{Token::Semicolon,        Token::LineStart,
                                          Token::EndOfFile,        Token::StringLit + 1,
                                          ParserDiag::SyntaxError, ParserDiag::UnexpectedEnd};
    walk::Word current() const { return current_; }
    inline void accept();
    walk::Flow emit(walk::Word value) {
        if (!out_.ready()) return walk::Flow::Stop;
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
    static constexpr std::size_t shortText = 16;

    // The last accepted identifier or literal.
    struct LastToken {
        walk::Word kind = 0;
        std::uint8_t length = 1;
        std::array<char, maxText> text{'?'};
        TokenValue value{};
        std::string_view view() const { return {text.data(), length}; }
    };

    // Copies the token being accepted (an identifier or literal) as the last accepted one.
    void keepLast() {
        static_assert(Scanner::maxText == maxText);
        const std::size_t length = scanner_.text().size();
        last_.kind = current_;
        last_.length = static_cast<std::uint8_t>(length);
        last_.value = scanner_.value();
        // The first shortText characters in one fixed-size copy, the rest only for longer texts;
        // the characters past the length are not used.
        std::memcpy(last_.text.data(), scanner_.textBuffer(), shortText);
        if (length > shortText)
            std::memcpy(last_.text.data() + shortText, scanner_.textBuffer() + shortText,
                        maxText - shortText);
    }
    void newFile();
    walk::Flow diagnose(walk::Word code, std::string_view detail);
    void writeFileMark();

    Diagnostics& diagnostics_;
    Scanner scanner_;
    TokenStream out_;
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
// scanner for tokens until a real one comes, absorbing line starts and file changes. A line
// start sets the line-break flag. The flag is read only while the machine resynchronises, which
// clears it before its first fetch and stops at the first fetch that sets it, so the fetch
// itself need not clear it.
inline void Parser::accept() {
    if (current_ <= Token::StringLit) keepLast();
    for (;;) {
        scanner_.next();
        const walk::Word code = scanner_.code();
        static_assert(Token::NewFile < Token::LineStart && Token::LineStart < Token::EndOfFile);
        if (code < Token::NewFile || code == Token::EndOfFile) {
            current_ = code;
            return;
        }
        if (code == Token::LineStart) {
            line_ = scanner_.value().low;
            lineBreak_ = true;
        } else {
            newFile();
        }
    }
}

// The semantic operations. While a syntax error is being recovered from they write the
// placeholder values: slot and integer 0, text "?".
inline walk::Flow Parser::semantic(walk::Word op, walk::Registers& r) {
    const bool placeholder = machine_.recovering();
    // The frequent operations first, tested one by one: a jump table here would be one more
    // hard-to-predict jump per operation.
    if (op == ParserOp::WriteValue) {
        if (!out_.ready()) return walk::Flow::Stop;
        out_.putWord(placeholder ? 0 : last_.value.low);
        return walk::Flow::Go;
    }
    if (op == ParserOp::WriteLineMark) {
        // OutFileMark with the current file name when the file changed since the last mark,
        // then OutLineMark with the line of the current token.
        if (!out_.ready()) return walk::Flow::Stop;
        if (fileChanged_) writeFileMark();
        out_.put(OutToken::OutLineMark);
        out_.putWord(line_);
        return walk::Flow::Go;
    }
    if (op == ParserOp::ResultIsToken) {
        if (!diagnostics_.continuing()) return walk::Flow::Stop;
        r.result = current_;
        return walk::Flow::Go;
    }
    if (!out_.ready()) return walk::Flow::Stop;
    if (op == ParserOp::WriteInteger) {
        if (placeholder)
            out_.putInteger(0, 0, 0);
        else
            out_.putInteger(last_.value.kind, last_.value.low, last_.value.high);
        return walk::Flow::Go;
    }
    switch (op) {
    case ParserOp::SaveValue: savedValue_ = placeholder ? 0 : last_.value.low; break;
    case ParserOp::WriteSavedValue: out_.putWord(placeholder ? 0 : savedValue_); break;
    case ParserOp::WriteText:
    case ParserOp::WriteStringText:
        out_.putText(placeholder ? std::string_view("?") : last_.view());
        break;
    case ParserOp::WriteChar:
        out_.put(static_cast<std::uint8_t>(placeholder || last_.length == 0 ? '?' : last_.text[0]));
        break;
    default: break;
    }
    return walk::Flow::Go;
}

}  // namespace lexgram
