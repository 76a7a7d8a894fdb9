// The layout engine: token text, the space rule, placement with width, continuation and
// indentation, and the writing of lines.
#include "reflow/format.h"

#include <algorithm>
#include <cstring>

#include "iopkg/escapedform.h"
#include "reflow/keywords.h"

namespace reflow {

namespace {

// Sources of blanks for putText, which may read 16 bytes of any text.
constexpr char spaces[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
constexpr char tabs[16] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                           '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};

// Tokens that keep the boundary flag set: they do not begin a construct's text.
bool keepsBoundary(walk::Word code) {
    return code == Token::Comment || code == Token::LineStart || code == Token::Include ||
           code == Token::IncludeName || code == Token::NewFile;
}

}  // namespace

std::string_view Formatter::tokenText(walk::Word code, std::string_view text, bool continued) {
    text = text.substr(0, std::min<std::size_t>(text.size(), 127));
    switch (code) {
    case Token::Ident:
    case Token::IntLit:
    case Token::Comment: return text;
    case Token::CharLit: {
        char* p = pending_.data();
        *p++ = '$';
        p = iopkg::putEscaped(p, text, true);
        return {pending_.data(), static_cast<std::size_t>(p - pending_.data())};
    }
    case Token::StringLit:
    case Token::IncludeName: {
        // A tab is written "$T", as in a character literal: read back, a real tab would become
        // blanks.
        char* p = pending_.data();
        *p++ = '\'';
        p = iopkg::putEscaped(p, text, false, true);
        if (!continued) *p++ = '\'';
        return {pending_.data(), static_cast<std::size_t>(p - pending_.data())};
    }
    default: break;
    }
    if (code >= firstKeyword && code <= lastKeyword) return text;
    // A symbol; the bookkeeping tokens have no text.
    return code < codeCount ? spellings[code].view() : std::string_view();
}

void Formatter::makeRoom(std::size_t n) {
    if (length_ + n + 16 <= line_.size()) return;
    // Only with text pieces (see line_): the line is written in parts rather than cut.
    io_.putPlain(file_, std::string_view(line_.data(), length_));
    length_ = 0;
    if (diagnostics_ != nullptr && !inParts_) diagnostics_->hold();
    inParts_ = true;
}

void Formatter::putShort(const char* from, std::size_t n) {
    makeRoom(n);
    std::memcpy(line_.data() + length_, from, 16);
    length_ += n;
}

void Formatter::putText(std::string_view text) {
    if (text.size() <= 16) {
        putShort(text.data(), text.size());
        return;
    }
    makeRoom(text.size());
    std::memcpy(line_.data() + length_, text.data(), text.size());
    length_ += text.size();
}

// At most 120 columns (the width): at most 15 tabs and 7 spaces.
void Formatter::putIndentation(int columns) {
    putShort(tabs, static_cast<std::size_t>(columns / 8));
    putShort(spaces, static_cast<std::size_t>(columns % 8));
}

void Formatter::writeLine(char end) {
    line_[length_++] = end;
    io_.putString(file_, std::string_view(line_.data(), length_));
    length_ = 0;
    if (inParts_) {
        inParts_ = false;
        if (diagnostics_ != nullptr) diagnostics_->release();
    }
}

void Formatter::place(walk::Word code, std::string_view text, bool continued) {
    const std::string_view t = tokenText(code, text, continued);
    const int n = static_cast<int>(t.size());
    if (n > 0) {
        int s = 1;
        if (last_ == Token::LeftParen || last_ == Token::Dot || code == Token::Dot ||
            code == Token::Comma || code == Token::RightParen || code == Token::Semicolon ||
            (last_ == Token::Not && code == Token::Equal))
            s = 0;
        // A token that would cross the width begins a continuation line (unless it already
        // stands at the start of a line: an empty line would change nothing but the output).
        // Where only comments stand since the grammar's line break, the new line is no
        // continuation: formatted again, the comment's line would end there in the source and,
        // at that boundary, give none either.
        if (!atLineStart_ && column_ + n + s > width_) {
            if (!boundary_) continuation_ = true;
            writeLine('\n');
            atLineStart_ = true;
            column_ = 0;
        }
        if (atLineStart_) {
            s = 0;
            int i = indentation_;
            if (continuation_ && code != Token::Comment && code != Token::Include) i += indentStep;
            if (i + n > width_) i = width_ - n;
            i = std::clamp(i, 0, width_);
            putIndentation(i);
            atLineStart_ = false;
            column_ = i;
        }
        if (s == 1) putShort(spaces, 1);
        putText(t);
        column_ += n + s;
        last_ = code;
    }
    if (boundary_) boundary_ = keepsBoundary(code);
}

// The piece follows its token on the same output line, however long the line gets (a line that
// outgrows the buffer is written in parts); the next token then begins a continuation line.
void Formatter::placePiece(walk::Word of, std::string_view text, bool last) {
    text = text.substr(0, std::min<std::size_t>(text.size(), 127));
    if (of == Token::StringLit || of == Token::IncludeName) {
        char* p = iopkg::putEscaped(pending_.data(), text, false, true);
        if (last) *p++ = '\'';
        text = {pending_.data(), static_cast<std::size_t>(p - pending_.data())};
    }
    putText(text);
    column_ += static_cast<int>(text.size());
}

void Formatter::sourceLineBreak(bool formFeed) {
    writeLine(formFeed ? '\f' : '\n');
    column_ = 0;
    if (!atLineStart_ && !boundary_) continuation_ = true;
    atLineStart_ = true;
}

void Formatter::newLine() {
    if (!atLineStart_) writeLine('\n');
    boundary_ = true;
    continuation_ = false;
    atLineStart_ = true;
    column_ = 0;
}

void Formatter::finish() {
    if (!atLineStart_ || length_ > 0) writeLine('\n');
    atLineStart_ = true;
    column_ = 0;
}

}  // namespace reflow
