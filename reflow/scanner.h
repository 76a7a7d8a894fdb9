// reflow's scanner: the scanner instance of the table machine and its host side. Each call of
// next() runs the scanner's table program (reflow/scanner.walk) until it emits one token; the
// token's code and text are then readable here. The host side holds:
//   - the current character and its class; the source is read a block at a time through the
//     I/O package (text mode) and scanned in place. A NUL or a byte above 127 inside the text is
//     of the illegal class, so only the real end of the file ends the input;
//   - the token text (at most 127 characters) and the value kind of an integer literal. A
//     longer text is not cut: its first 127 characters come with the token, marked continued(),
//     and the rest follows in text-piece tokens of at most 127 characters each, the last one
//     not continued. A comment may be of any length; any other token reports "Token too long"
//     for each character past the 127th, as the compiler does, but its text is still all there;
//   - the one source file (an include statement opens nothing) and the line number;
//   - the semantic operations 14-32 and the scanner diagnostics 10-23.
// All state is fixed in size and set up at construction; nothing is allocated per token.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "iopkg/iopkg.h"
#include "reflow/diagnostics.h"
#include "reflow/keywords.h"
#include "reflow/scannernames.h"
#include "reflow/tokencodes.h"
#include "walk/machine.h"

namespace reflow {

// The class of every byte as the scanner reads it.
inline constexpr std::array<std::uint8_t, 256> byteClass = [] {
    std::array<std::uint8_t, 256> c{};
    for (auto& k : c) k = CharClass::Illegal;
    for (int ch = 'A'; ch <= 'Z'; ++ch) c[ch] = CharClass::Letter;
    for (int ch = 'a'; ch <= 'z'; ++ch) c[ch] = CharClass::Letter;
    for (int ch = '0'; ch <= '9'; ++ch) c[ch] = CharClass::Digit;
    c['_'] = CharClass::Underscore;
    c['$'] = CharClass::Dollar;
    c['\''] = CharClass::Quote;
    c['{'] = CharClass::LeftBrace;
    c['}'] = CharClass::RightBrace;
    c['%'] = CharClass::Percent;
    c['#'] = CharClass::Hash;
    c['('] = CharClass::LeftParen;
    c[')'] = CharClass::RightParen;
    c['['] = CharClass::LeftBracket;
    c[']'] = CharClass::RightBracket;
    c['*'] = CharClass::Star;
    c['+'] = CharClass::Plus;
    c[','] = CharClass::Comma;
    c['-'] = CharClass::Minus;
    c['.'] = CharClass::Dot;
    c[':'] = CharClass::Colon;
    c[';'] = CharClass::Semicolon;
    c['<'] = CharClass::Less;
    c['='] = CharClass::Equal;
    c['>'] = CharClass::Greater;
    c['^'] = CharClass::Caret;
    c[' '] = CharClass::Space;
    c['\t'] = CharClass::Tab;
    c['\f'] = CharClass::FormFeed;
    c['\n'] = CharClass::LineFeed;
    return c;  // "@", NUL, bytes above 127 and the other characters: Illegal
}();

// Message text of scanner diagnostic 10-23 (empty for any other code).
std::string_view scannerMessage(walk::Word code);

class Scanner {
public:
    static constexpr std::size_t maxText = 127;

    // The source file is the I/O package's file 1 (command-line argument 1), opened by name.
    Scanner(iopkg::IoPackage& io, Diagnostics& diagnostics);
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Runs the scanner until it emits the next token. After the end-of-file token every further
    // call gives end of file again.
    void next() {
        textLength_ = 0;
        if (finished_) {
            code_ = Token::EndOfFile;
            return;
        }
        if (continued_) {
            if (!resumePiece()) return;  // the next piece is full already
        } else {
            kind_ = Token::Ident;
        }
        if (machine_.run() != walk::Outcome::Suspended) {
            finished_ = true;
            code_ = Token::EndOfFile;
        }
    }

    walk::Word code() const { return code_; }
    std::string_view text() const { return {text_.data(), textLength_}; }
    // Line-start token: the line number; new-file token: the source stack's depth.
    std::uint16_t value() const { return value_; }
    std::uint16_t lineNumber() const { return line_; }
    std::string_view fileName() const { return {name_.data(), nameLength_}; }
    // The token's text goes on in the next token, a text piece.
    bool continued() const { return continued_; }
    // Of a text piece: the code of the token whose text it continues.
    walk::Word pieceOf() const { return kind_; }
    // Closes the source file if it is still open (end of the run).
    void close();

    // The machine's host side (called by walk::Machine only).
    static constexpr std::size_t stackCapacity = 10;
    static constexpr bool recovers = false;
    static constexpr std::array<walk::Word, 5> frequentOperations{
        ScanOp::SkipClass, ScanOp::CollectClass, ScanOp::EnterIdentifier, ScanOp::KeywordCode,
        ScanOp::AppendChar};
    walk::Word current() const { return class_; }
    // Accepting the current character: a line feed counts the next line; the end of the input
    // (NUL) stays current.
    void accept() {
        if (class_ == CharClass::Nul) {
            last_ = 0;
            return;
        }
        last_ = *cursor_;
        lastLine_ = line_;
        if (class_ == CharClass::LineFeed) ++line_;
        step();
    }
    walk::Flow emit(walk::Word value) {
        if (continued_ && value != Token::LineStart) [[unlikely]] {
            code_ = Token::TextPiece;  // the token's last piece
            continued_ = false;
            reportFrom_ = maxText;
            return walk::Flow::Suspend;
        }
        if (value == Token::All) {
            code_ = keyword_;  // the keyword code of the word just looked up; 0: identifier
        } else if (value == Token::LineStart) {
            code_ = Token::LineStart;
            value_ = line_;
        } else if (value == Token::NewFile) {
            code_ = Token::NewFile;
            value_ = static_cast<std::uint16_t>(depth_);
        } else {
            code_ = value;
        }
        return walk::Flow::Suspend;
    }
    walk::Flow report(walk::Word code);
    walk::Flow semantic(walk::Word op, walk::Registers& r) {
        if (op == ScanOp::SkipClass) {
            runOfClass(r.parameter, false);
            return walk::Flow::Go;
        }
        if (op == ScanOp::CollectClass) {
            if (!append(static_cast<char>(last_))) {
                runPending_ = true;
                runClass_ = r.parameter;
                return walk::Flow::Suspend;
            }
            return runOfClass(r.parameter, true) ? walk::Flow::Go : walk::Flow::Suspend;
        }
        if (op == ScanOp::EnterIdentifier) {
            // A word too long for one token's text is no keyword.
            keyword_ = continued_ ? 0 : keywords.code(text_.data(), textLength_);
            return walk::Flow::Go;
        }
        if (op == ScanOp::KeywordCode) {
            r.result = keyword_;
            return walk::Flow::Go;
        }
        if (op == ScanOp::AppendChar)
            return append(static_cast<char>(last_)) ? walk::Flow::Go : walk::Flow::Suspend;
        return semanticRare(op, r);
    }
    walk::Flow overflow();
    walk::Flow marker(walk::Word, std::size_t) { return walk::Flow::Go; }

private:
    static constexpr std::size_t blockSize = 65536;

    // Appends c to the text. False when the text is full: it is then handed on as a token (or
    // piece) of its own, c waits for the next piece and the operation must suspend.
    bool append(char c) {
        if (textLength_ < reportFrom_) [[likely]] {
            text_[textLength_++] = c;
            return true;
        }
        return appendPast(c);
    }
    bool appendPast(char c);
    // The text is full and more is to come: hands it on (see text()).
    void handOn();
    // Before the machine goes on with a continued token: the character or the run that did not
    // fit. False when the piece is full again (handed on).
    bool resumePiece();
    // Appends from[0, count) up to a full text, reporting "Token too long" for each character
    // past the 127th of a token that is not a comment. Gives the number appended.
    std::size_t appendRun(const unsigned char* from, std::size_t count);
    // Steps to the next byte; at the end of the bytes in hand reading goes on (refill).
    void step() {
        ++cursor_;
        if (cursor_ != end_) {
            class_ = byteClass[*cursor_];
            return;
        }
        refill();
    }
    // Reads the next block of the source; at the end of the file (or with no file open) the
    // current character is the end of the input.
    void refill();
    // SkipClass (collect false) and the loop of CollectClass (collect true): while the current
    // character's class is `cls` (a letter, digit, space or tab), accept it (and append it).
    // The block ends in a NUL, whose class is none of these, so a run stops there at the latest.
    // False when the text filled up: the rest of the run is collected into the next piece.
    bool runOfClass(walk::Word cls, bool collect) {
        while (class_ == cls) {
            const unsigned char* p = cursor_ + 1;
            while (byteClass[*p] == cls) ++p;
            if (collect) {
                const std::size_t count = static_cast<std::size_t>(p - cursor_);
                if (textLength_ + count <= reportFrom_) [[likely]] {
                    std::memcpy(&text_[textLength_], cursor_, count);
                    textLength_ = static_cast<std::uint8_t>(textLength_ + count);
                } else {
                    const std::size_t taken = appendRun(cursor_, count);
                    if (taken < count) {
                        if (taken > 0) {
                            last_ = cursor_[taken - 1];
                            lastLine_ = line_;
                            cursor_ += taken;  // still inside the run: class_ stays
                        }
                        handOn();
                        runPending_ = true;
                        runClass_ = cls;
                        return false;
                    }
                }
            }
            last_ = p[-1];
            lastLine_ = line_;
            cursor_ = p;
            if (p != end_) {
                class_ = byteClass[*p];
                return true;
            }
            refill();
        }
        return true;
    }
    walk::Flow semanticRare(walk::Word op, walk::Registers& r);
    walk::Flow openSource();

    iopkg::IoPackage& io_;
    Diagnostics& diagnostics_;
    walk::Machine<Scanner> machine_;

    // Current character state: before the file is opened and after its end the cursor rests
    // on the NUL after the bytes in hand (at first: an empty block).
    std::array<unsigned char, blockSize + 1> block_{};
    const unsigned char* cursor_ = block_.data();
    const unsigned char* end_ = block_.data();
    std::uint8_t class_ = CharClass::LineFeed;  // reading starts as if after a line feed
    unsigned char last_ = 0;
    std::uint16_t line_ = 0;
    std::uint16_t lastLine_ = 0;  // the line of the last character accepted: diagnostics name it

    // Token state.
    walk::Word code_ = Token::LineStart;
    std::array<char, maxText> text_{};  // at least 16: the keyword lookup reads that many
    std::uint8_t textLength_ = 0;
    std::uint16_t value_ = 0;
    std::uint16_t valueKind_ = 0;  // of an integer literal: 0-3, 3 too large
    walk::Word keyword_ = 0;
    bool finished_ = false;

    // A text longer than one token's: the code of the token being collected (TokenKind; an
    // identifier unless set), whether its text goes on in a further piece, the character or
    // the run of a class that did not fit into the last piece, and the position from which
    // appended characters report "Token too long" (127, or 0 in the pieces of a token that is
    // not a comment). An integer literal's value is that of its first 127 characters.
    walk::Word kind_ = Token::Ident;
    bool continued_ = false;
    bool carryPending_ = false;
    char carry_ = 0;
    bool runPending_ = false;
    walk::Word runClass_ = 0;
    std::size_t reportFrom_ = maxText;
    std::array<char, maxText> head_{};

    // The source file.
    int file_ = 0;
    std::size_t depth_ = 0;
    std::array<char, maxText> name_{};
    std::uint8_t nameLength_ = 0;
};

}  // namespace reflow
