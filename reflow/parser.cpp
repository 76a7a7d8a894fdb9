// reflow's parser host: the token fetch, the layout operations, diagnostics and the token
// display, the table-program failure report, the run.
#include "reflow/parser.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "iopkg/escapedform.h"
#include "reflow/keywords.h"

namespace reflow {

// The text is cut to 127 characters first, the length displayCapacity is reckoned from, so a
// caller's buffer needs no check here.
std::string_view tokenDisplay(walk::Word code, std::string_view text, char* out) {
    text = text.substr(0, std::min(text.size(), Parser::maxText));
    char* p = out;
    *p++ = '"';
    if (code == Token::CharLit) {
        *p++ = '$';
        p = iopkg::putEscaped(p, text, true);
    } else if (code == Token::StringLit) {
        *p++ = '\'';
        p = iopkg::putEscaped(p, text, false);
        *p++ = '\'';
    } else if (code == Token::IntLit) {
        // Without a "#", find() gives npos and min() keeps the whole text; "1F#16" is shown as
        // "1F".
        text = text.substr(0, std::min(text.find('#'), text.size()));
        for (char c : text) *p++ = c;
    } else if (code == Token::Ident || (code >= firstKeyword && code <= lastKeyword)) {
        // Keywords take the source's own text, so they keep the case they were written in.
        for (char c : text) *p++ = c;
    } else {
        // Symbols are spelled from the table; a code outside it has an empty spelling and shows as
        // two double quotes.
        for (char c : spelling(code)) *p++ = c;
    }
    *p++ = '"';
    return {out, static_cast<std::size_t>(p - out)};
}

Parser::Parser(iopkg::IoPackage& io, Diagnostics& diagnostics, Formatter& formatter, int errorFile,
               const walk::Program& table)
    : io_(io),
      diagnostics_(diagnostics),
      formatter_(formatter),
      errorFile_(errorFile),
      scanner_(io, diagnostics),
      table_(table),
      machine_(table, *this) {
    machine_.reset();
}

// Loops until a token comes that can be current. Line starts, form feeds, text pieces and file
// changes are dealt with here and never reach current_; comments and include tokens do, and
// passHidden() places them later.
void Parser::fetch() {
    for (;;) {
        scanner_.next();
        const walk::Word code = scanner_.code();
        if (code == Token::LineStart) {
            // The scanner gives the number of the line now starting, and the flag stays set until
            // clearLineBreak().
            line_ = scanner_.value();
            lineBreak_ = true;
            formatter_.sourceLineBreak(false);
        } else if (code == Token::FormFeed) {
            formatter_.sourceLineBreak(true);
        } else if (code == Token::TextPiece) {
            // The rest of the token just placed (the pieces follow it at once).
            formatter_.placePiece(scanner_.pieceOf(), scanner_.text(), !scanner_.continued());
        } else if (code == Token::NewFile) {
            const std::string_view name = scanner_.text();
            // Clipped to 127 characters, the size of fileName_.
            fileNameLength_ = static_cast<std::uint8_t>(std::min(name.size(), maxText));
            std::memcpy(fileName_.data(), name.data(), fileNameLength_);
        } else {
            current_ = code;
            return;
        }
    }
}

walk::Outcome Parser::run() {
    walk::Outcome outcome = walk::Outcome::Stopped;
    if (diagnostics_.continuing()) outcome = machine_.run();
    diagnostics_.stop();
    // The error token only stands in for a source token. Putting the real one back lets token()
    // and placeRest() see what the scanner last delivered, which may be the end of the file.
    if (current_ == walk::errorToken) current_ = real_;
    return outcome;
}

// accept() places whatever is current, comments included, without asking the grammar. The loop
// ends because the scanner repeats end of file once finished; that token itself is not placed.
void Parser::placeRest() {
    if (current_ == walk::errorToken) current_ = real_;
    while (current_ != Token::EndOfFile) accept();
}

// Does not ask beforehand whether the run is continuing, unlike report(); reportExtraneous() calls
// it directly after the machine has ended.
walk::Flow Parser::diagnose(walk::Word code, std::string_view detail) {
    diagnostics_.parserDiagnostic(line_, fileName(), parserMessage(code), detail,
                                  code >= ParserDiag::NestingTooDeep);
    return diagnostics_.continuing() ? walk::Flow::Go : walk::Flow::Stop;
}

walk::Flow Parser::report(walk::Word code) {
    if (!diagnostics_.continuing()) return walk::Flow::Stop;
    // fetch() returns as soon as it sets current_, so the scanner's text still belongs to the
    // token fetched last.
    if (code == ParserDiag::SyntaxError)
        return diagnose(code, tokenDisplay(current_, scanner_.text(), display_.data()));
    return diagnose(code, {});
}

// EndChoice or EndChoiceRule reached: a fault of the table program. Reported on standard
// error; the run goes on with the next word.
walk::Flow Parser::marker(walk::Word opcode, std::size_t index) {
    const bool endChoice = opcode == static_cast<walk::Word>(walk::Opcode::EndChoice);
    // The argument is the word after the marker; 0 is shown if the marker is the table's last
    // word.
    const walk::Word argument = index + 1 < table_.words.size() ? table_.words[index + 1] : 0;
    auto number = [&](unsigned long value) {
        // A 64-bit value has at most 20 digits, so 24 characters hold any number.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        io_.putString(errorFile_, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    };
    io_.putString(errorFile_, "### Parser WALK program failure:  ");
    io_.putString(errorFile_, endChoice ? "Semantic choice failed\n"
                                        : "Choice rule returned without a value\n");
    io_.putString(errorFile_, "while processing line ");
    number(acceptedLine_);
    io_.putString(errorFile_, "\nTable index ");
    number(index);
    io_.putString(errorFile_, ";  Operation ");
    number(opcode);
    io_.putString(errorFile_, ";  Argument ");
    number(argument);
    io_.putChar(errorFile_, '\n');
    return walk::Flow::Go;
}

}  // namespace reflow
