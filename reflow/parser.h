// reflow's parser: the parser instance of the table machine and its host side. Its table
// program (reflow/parser.walk) follows the Halvern grammar and, instead of writing output tokens,
// calls the layout operations of the formatter; every token the machine accepts is placed in
// the output at once, so the output keeps all of the source's tokens in their order. The host
// side holds:
//   - the current token (a token code, or the error token while a syntax error is recovered
//     from), the current line number and file name, and the line-break flag of recovery;
//   - the passing of the tokens the grammar never sees (comments, include statements, line
//     starts, form feeds, file changes): they are placed where they stand, before every test of
//     the current token;
//   - the five semantic operations (14-18), the parser diagnostics 1, 2, 3 and 10 with the
//     token display of "Syntax error at ", and the table-program failure report.
// All state is fixed in size; nothing is allocated per token.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "reflow/diagnostics.h"
#include "reflow/format.h"
#include "reflow/parserTable.h"
#include "reflow/scanner.h"
#include "reflow/tokencodes.h"
#include "walk/machine.h"
#include "walk/parserdiag.h"

namespace reflow {

// Parser diagnostic codes and their messages, as every parser host of the table machine has them.
namespace ParserDiag = walk::ParserDiag;
using walk::parserMessage;

// The display of a token in "Syntax error at ": its spelling in double quotes (an integer
// without its base suffix, a character literal "$" and its escaped text, a string its escaped
// text in quotes). Writes into `out` (room for displayCapacity characters).
inline constexpr std::size_t displayCapacity = 2 * 127 + 8;
std::string_view tokenDisplay(walk::Word code, std::string_view text, char* out);

class Parser {
public:
    static constexpr std::size_t maxText = 127;

    // Table-program failure reports go to `errorFile`, the parser's diagnostics through
    // `diagnostics`; `table` is the paragrapher's table program unless a test gives another.
    Parser(iopkg::IoPackage& io, Diagnostics& diagnostics, Formatter& formatter,
           int errorFile = iopkg::stdError, const walk::Program& table = parserTable);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The accept done once before the machine runs: places the initial line-start token (no
    // text) and fetches the first real token, which opens the source file.
    void acceptFirst() { accept(); }
    // Runs the table program once, until its main rule returns or the run stops.
    walk::Outcome run();
    void reportExtraneous() { diagnose(ParserDiag::Extraneous, {}); }
    // After the run: the tokens the grammar did not take (extraneous text, the rest of an
    // aborted run) are placed as they come, so that no source text is lost.
    void placeRest();

    walk::Word token() const { return current_; }
    Scanner& scanner() { return scanner_; }
    std::uint16_t lineNumber() const { return line_; }
    std::string_view fileName() const { return {fileName_.data(), fileNameLength_}; }

    // The machine's host side (called by walk::Machine only).
    static constexpr std::size_t stackCapacity = 127;
    static constexpr bool recovers = true;
    static constexpr walk::Recovery codes{Token::Semicolon,        Token::LineStart,
                                          Token::EndOfFile,        Token::Comment + 1,
                                          ParserDiag::SyntaxError, ParserDiag::UnexpectedEnd};
    // The current token, after the tokens the grammar does not see have been placed.
    walk::Word current() {
        if (hidden(current_)) passHidden();
        return current_;
    }
    // Places the current token, then fetches the next token that is not a line start, form
    // feed, file change or text piece, handling those on the way.
    void accept() {
        acceptedLine_ = line_;
        formatter_.place(current_, scanner_.text(), scanner_.continued());
        fetch();
    }
    walk::Flow emit(walk::Word) { return walk::Flow::Go; }
    walk::Flow report(walk::Word code);
    // The operations run most often have handlers of their own in the machine.
    static constexpr std::array<walk::Word, 3> frequentOperations{
        ParserOp::ResultIsToken, ParserOp::NewLine, ParserOp::SkipSemicolon};
    walk::Flow semantic(walk::Word op, walk::Registers& r) {
        switch (op) {
        case ParserOp::ResultIsToken:
            if (!diagnostics_.continuing()) return walk::Flow::Stop;
            r.result = current();
            break;
        case ParserOp::IndentIn: formatter_.indentIn(); break;
        case ParserOp::IndentOut: formatter_.indentOut(); break;
        case ParserOp::NewLine: formatter_.newLine(); break;
        case ParserOp::SkipSemicolon:
            if (current_ == Token::Comment) passHidden();
            if (current_ == Token::Semicolon) accept();
            break;
        default: break;
        }
        return walk::Flow::Go;
    }
    walk::Flow overflow() { return report(ParserDiag::NestingTooDeep); }
    walk::Flow marker(walk::Word opcode, std::size_t index);
    void setCurrent(walk::Word token) {
        if (token == walk::errorToken && current_ != walk::errorToken) real_ = current_;
        current_ = token;
    }
    bool lineBreak() const { return lineBreak_; }
    void clearLineBreak() { lineBreak_ = false; }
    void placeholder(walk::Word) {}  // the formatter writes the source's own tokens only

private:
    // Comments and include statements: the grammar never sees them.
    static bool hidden(walk::Word code) {
        return code == Token::Comment || code == Token::IncludeName || code == Token::Include;
    }
    void passHidden() {
        while (hidden(current_)) {
            formatter_.place(current_, scanner_.text(), scanner_.continued());
            fetch();
        }
    }
    void fetch();
    walk::Flow diagnose(walk::Word code, std::string_view detail);

    iopkg::IoPackage& io_;
    Diagnostics& diagnostics_;
    Formatter& formatter_;
    int errorFile_;
    Scanner scanner_;
    const walk::Program& table_;
    walk::Machine<Parser> machine_;

    walk::Word current_ = Token::LineStart;
    walk::Word real_ = Token::EndOfFile;  // the current token while the error token stands in
    std::uint16_t line_ = 1;
    std::uint16_t acceptedLine_ = 1;  // the line of the last accepted token
    std::array<char, maxText> fileName_{};
    std::uint8_t fileNameLength_ = 0;
    bool lineBreak_ = false;
    std::array<char, displayCapacity> display_{};
};

}  // namespace reflow
