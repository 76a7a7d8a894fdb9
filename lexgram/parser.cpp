// The parser's host side: diagnostics and the token display, line marks, placeholders, the run.
#include "lexgram/parser.h"

#include "iopkg/escapedform.h"
#include "lexgram/tokens.h"

namespace lexgram {

std::string_view tokenDisplay(walk::Word code, std::string_view text, char* out) {
    if (text.size() > Parser::maxText) text = text.substr(0, Parser::maxText);
    char* p = out;
    *p++ = '"';
    if (code == Token::CharLit) {
        *p++ = '$';
        p = iopkg::putEscaped(p, text, true);
    } else if (code == Token::StringLit) {
        *p++ = '\'';
        p = iopkg::putEscaped(p, text, false);
        *p++ = '\'';
    } else if (code <= tokens::lastKeyword) {  // identifier, integer, keyword: as scanned
        for (char c : text) *p++ = c;
    } else {
        for (char c : tokens::spelling(code)) *p++ = c;
    }
    *p++ = '"';
    return {out, static_cast<std::size_t>(p - out)};
}

Parser::Parser(iopkg::IoPackage& io, Diagnostics& diagnostics, IdentifierTable& identifiers,
               int tokenFile)
    : diagnostics_(diagnostics),
      scanner_(io, diagnostics, identifiers),
      out_(io, tokenFile),
      machine_(parserTable, *this) {
    machine_.reset();
    diagnostics_.bindOutput(out_);
}

walk::Outcome Parser::run() {
    walk::Outcome outcome = walk::Outcome::Stopped;
    if (diagnostics_.continuing()) outcome = machine_.run();
    diagnostics_.stop();
    return outcome;
}

walk::Flow Parser::diagnose(walk::Word code, std::string_view detail) {
    diagnostics_.parserDiagnostic(line_, fileName(), parserMessage(code), detail,
                                  code >= ParserDiag::NestingTooDeep);
    return diagnostics_.continuing() ? walk::Flow::Go : walk::Flow::Stop;
}

// A diagnostic from the machine. Once the pass must stop (a fatal diagnostic of either machine)
// nothing more is reported and the run ends.
walk::Flow Parser::report(walk::Word code) {
    if (!diagnostics_.continuing()) return walk::Flow::Stop;
    if (code == ParserDiag::SyntaxError)
        return diagnose(code, tokenDisplay(current_, scanner_.text(), display_.data()));
    return diagnose(code, {});
}

void Parser::placeholder(walk::Word kind) {
    last_.kind = kind;
    last_.length = 1;
    last_.text[0] = '?';
    last_.value = TokenValue{};
}

// A new-file token: its text is the current file name from now on.
void Parser::newFile() {
    const std::string_view name = scanner_.text();
    fileNameLength_ = static_cast<std::uint8_t>(name.size() < maxText ? name.size() : maxText);
    std::memcpy(fileName_.data(), name.data(), fileNameLength_);
    fileChanged_ = true;
}

// The file mark that precedes a line mark after the file changed (within the line mark's room).
void Parser::writeFileMark() {
    out_.put(OutToken::OutFileMark);
    out_.putText(fileName());
    fileChanged_ = false;
}

}  // namespace lexgram
