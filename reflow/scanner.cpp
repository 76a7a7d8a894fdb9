// reflow's scanner host: character reading, token text, the source file, the semantic
// operations and the scanner diagnostics.
#include "reflow/scanner.h"

#include <algorithm>

#include "iopkg/escapedform.h"
#include "reflow/scannerTable.h"
#include "walk/scannerdiag.h"

namespace reflow {

namespace {

// The codes of this scanner's names file are those every scanner host reports (numbered in a
// row from the first).
static_assert(ScanDiag::EmptyString == walk::ScannerDiag::EmptyString &&
              ScanDiag::StackOverflow == walk::ScannerDiag::StackOverflow &&
              ScanDiag::TooManyIdChars == walk::ScannerDiag::TooManyIdChars);

constexpr walk::Word firstFatal = ScanDiag::StackOverflow;

// The value kind of an integer literal's text in base b, up to its "#": accumulated in four
// base-256 digits ("A"-"F" count 10-15, other characters their code - 48, unchecked against
// the base). 0: 0-32767, 1: 32768-65535, 2: up to 2^31 - 1, 3: larger.
std::uint16_t valueKind(std::string_view text, unsigned b) {
    unsigned d[4] = {0, 0, 0, 0};
    for (char ch : text) {
        const unsigned c = static_cast<unsigned char>(ch);
        if (c == '#') break;
        const unsigned v = (c >= 'A' && c <= 'F') ? c - 55 : c - 48;
        d[0] = d[0] * b + v;
        for (int k = 0; k < 3; ++k) {
            d[k + 1] = d[k + 1] * b + d[k] / 256;
            d[k] %= 256;
        }
        if (d[3] > 255) break;
    }
    if (d[3] > 255) d[3] = 255;
    const unsigned low = 256 * d[1] + d[0];
    const unsigned high = 256 * d[3] + d[2];
    if (high > 32767) return 3;
    if (high != 0) return 2;
    return low > 32767 ? 1 : 0;
}

}  // namespace

std::string_view scannerMessage(walk::Word code) { return walk::scannerMessage(code); }

Scanner::Scanner(iopkg::IoPackage& io, Diagnostics& diagnostics)
    : io_(io), diagnostics_(diagnostics), machine_(scannerTable, *this) {
    machine_.reset();
}

void Scanner::refill() {
    std::size_t n = 0;
    if (depth_ > 0) n = io_.getBlock(file_, reinterpret_cast<char*>(block_.data()), blockSize);
    block_[n] = 0;
    cursor_ = block_.data();
    end_ = cursor_ + n;
    class_ = n > 0 ? byteClass[*cursor_] : CharClass::Nul;
}

bool Scanner::appendPast(char c) {
    if (textLength_ == maxText) {
        handOn();
        carryPending_ = true;
        carry_ = c;
        return false;
    }
    text_[textLength_++] = c;
    report(ScanDiag::TokenTooLong);
    return true;
}

std::size_t Scanner::appendRun(const unsigned char* from, std::size_t count) {
    const std::size_t taken = std::min(count, maxText - textLength_);
    const std::size_t end = textLength_ + taken;
    const std::size_t reported =
        end > reportFrom_ ? end - std::max(reportFrom_, std::size_t{textLength_}) : 0;
    std::memcpy(&text_[textLength_], from, taken);
    textLength_ = static_cast<std::uint8_t>(end);
    for (std::size_t i = 0; i < reported; ++i) report(ScanDiag::TokenTooLong);
    return taken;
}

// The first 127 characters come as the token itself, the rest as text pieces. Only the
// characters past the first 127 of a token that is not a comment are reported.
void Scanner::handOn() {
    if (continued_) {
        code_ = Token::TextPiece;
        return;
    }
    code_ = kind_;
    continued_ = true;
    if (kind_ != Token::Comment) reportFrom_ = 0;
    std::copy_n(text_.begin(), maxText, head_.begin());
}

bool Scanner::resumePiece() {
    if (carryPending_) {
        carryPending_ = false;
        append(carry_);  // the text is empty: it fits
    }
    if (runPending_) {
        runPending_ = false;
        if (!runOfClass(runClass_, true)) return false;
    }
    return true;
}

void Scanner::close() {
    if (depth_ == 0) return;
    depth_ = 0;
    io_.close(file_);
}

walk::Flow Scanner::report(walk::Word code) {
    diagnostics_.scannerDiagnostic(lastLine_, fileName(), scannerMessage(code), code >= firstFatal);
    return walk::Flow::Go;
}

walk::Flow Scanner::overflow() {
    report(ScanDiag::StackOverflow);
    code_ = Token::EndOfFile;
    finished_ = true;
    return walk::Flow::Suspend;
}

// OpenSourceFile: the main file, argument 1, opened by name; a file that cannot be opened ends
// the run through the I/O package. Reading starts as after a line feed: line 1 is current.
walk::Flow Scanner::openSource() {
    if (diagnostics_.aborted() || depth_ > 0) {
        code_ = Token::EndOfFile;
        finished_ = true;
        return walk::Flow::Suspend;
    }
    const std::string_view given = io_.name(1);
    nameLength_ = static_cast<std::uint8_t>(std::min(given.size(), maxText));
    std::copy_n(given.begin(), nameLength_, name_.begin());
    file_ = io_.openNamed(fileName(), iopkg::Mode::read, iopkg::Kind::text);
    depth_ = 1;
    std::copy_n(name_.begin(), nameLength_, text_.begin());
    textLength_ = nameLength_;
    line_ = 1;
    lastLine_ = 1;
    refill();
    return walk::Flow::Go;
}

[[gnu::noinline]] walk::Flow Scanner::semanticRare(walk::Word op, walk::Registers& r) {
    switch (op) {
    case ScanOp::AppendQuestionMark: return append('?') ? walk::Flow::Go : walk::Flow::Suspend;
    case ScanOp::AppendSpace: return append(' ') ? walk::Flow::Go : walk::Flow::Suspend;
    case ScanOp::AppendEscapedChar:
        return append(iopkg::escapedCharacter(last_)) ? walk::Flow::Go : walk::Flow::Suspend;
    case ScanOp::ClearText: textLength_ = 0; break;
    case ScanOp::TestHexLetter: r.result = (last_ >= 'A' && last_ <= 'F') ? 1 : 0; break;
    case ScanOp::TestEscapeLetter:
        r.result =
            (last_ == 'E' || last_ == 'F' || last_ == 'N' || last_ == 'S' || last_ == 'T') ? 1 : 0;
        break;
    case ScanOp::DigitValue: r.result = static_cast<walk::Word>(last_ - '0'); break;
    case ScanOp::ConvertInteger: {
        static constexpr unsigned bases[] = {10, 8, 16};
        // A literal longer than one token's text has the value of its first 127 characters.
        const std::string_view digits =
            continued_ ? std::string_view(head_.data(), maxText) : text();
        valueKind_ = r.parameter < 3 ? valueKind(digits, bases[r.parameter]) : 0;
        break;
    }
    case ScanOp::SetValueOne: valueKind_ = 0; break;
    case ScanOp::ConversionStatus: r.result = valueKind_; break;
    case ScanOp::OpenSourceFile: return openSource();
    case ScanOp::IncludeDepth: r.result = static_cast<walk::Word>(depth_); break;
    case ScanOp::CloseSourceFile: close(); break;
    case ScanOp::TokenKind: kind_ = r.parameter; break;
    default: break;
    }
    return walk::Flow::Go;
}

}  // namespace reflow
