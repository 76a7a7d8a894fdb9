// The scanner: the scanner instance of the table machine and its host side. Each call of
// next() runs the scanner's table program until it emits one token; the token's code, text and
// value are then readable here. The host side holds what the table program works on:
//   - the current character, read a line at a time in pieces of at most 127 characters through
//     the I/O package (text mode), with its character class;
//   - the token text (at most 127 characters) and value;
//   - the source stack of at most 10 files (the main file, includes and file marks);
//   - the 19 semantic operations (14-32) and the scanner diagnostics 10-23.
// All state is fixed in size and set up at construction; nothing is allocated per token.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "iopkg/iopkg.h"
#include "lexgram/charclass.h"
#include "lexgram/convertinteger.h"
#include "lexgram/diagnostics.h"
#include "lexgram/idtable.h"
#include "lexgram/scannernames.h"
#include "lexgram/tokens.h"
#include "walk/machine.h"

namespace lexgram {

class Scanner {
public:
    static constexpr std::size_t maxText = 127;           // token text, file names
    static constexpr std::size_t maxDepth = 10;           // source stack
    static constexpr std::size_t maxIncludeDirectory = 99;
    static constexpr std::string_view defaultIncludeDirectory = "/usr/include/varisk/";

    // The main file's name is the I/O package's argument 1 unless setMainFile gives another.
    Scanner(iopkg::IoPackage& io, Diagnostics& diagnostics, IdentifierTable& identifiers);
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Settings, before the first next(). Longer values are cut (to 127 and 99 characters).
    void setMainFile(std::string_view name);
    void setIncludeDirectory(std::string_view directory);

    // Runs the scanner until it emits the next token. After the end-of-file token (102) every
    // further call gives end of file again.
    void next() {
        textLength_ = 0;
        if (finished_) {
            code_ = Token::EndOfFile;
            return;
        }
        if (machine_.run() != walk::Outcome::Suspended) {
            // The main rule returned, or the table program left its words: nothing more to read.
            finished_ = true;
            code_ = Token::EndOfFile;
        }
    }

    // The token just emitted.
    walk::Word code() const { return code_; }
    std::string_view text() const { return {text_.data(), textLength_}; }
    // The token text's buffer: maxText characters, of which text().size() are the text.
    const char* textBuffer() const { return text_.data(); }
    const TokenValue& value() const { return value_; }

    // Where the scanner is reading: the line number of the current file and its name (the
    // top of the source stack; empty before the main file is opened).
    std::uint16_t lineNumber() const { return lineNumber_; }
    std::string_view fileName() const;
    std::size_t depth() const { return depth_; }

    // Closes every source file still open, innermost first (end of the pass).
    void closeAll();

    // The machine's host side (called by walk::Machine only).
    static constexpr std::size_t stackCapacity = 10;
    static constexpr bool recovers = false;
    walk::Word current() const { return characterClass[current_]; }
    // Accepting the current character: a line feed reads the next line (line number + 1), any
    // other character but NUL steps on, reading the next piece of the same line after 127.
    // NUL, the end of the input, stays current.
    void accept() {
        last_ = current_;
        if (current_ == '\n') {
            reportLine_ = lineNumber_;
            ++lineNumber_;
            readPiece();
        } else if (current_ != 0) {
            reportLine_ = lineNumber_;
            if (++position_ == iopkg::maxLineLength) readPiece();
        }
        setCurrentFromBuffer();
    }
    walk::Flow emit(walk::Word value) {
        if (value == Token::All) {
            code_ = keyword_;  // Emit 4: the keyword code of the identifier just entered
        } else if (value == Token::LineStart) {
            code_ = Token::LineStart;
            value_ = {0, lineNumber_, 0};
        } else {
            code_ = value;
        }
        if (code_ == Token::EndOfFile) finished_ = true;
        return walk::Flow::Suspend;
    }
    walk::Flow report(walk::Word code);
    // The frequent operations are here, for the machine's loop; the rest in semanticRare.
    walk::Flow semantic(walk::Word op, walk::Registers& r) {
        // Tested one by one, the most frequent first: a jump table here would be one more
        // hard-to-predict jump per operation.
        if (op == ScanOp::SkipClass) {
            runOfClass(r.parameter, false);
            return walk::Flow::Go;
        }
        if (op == ScanOp::CollectClass) {
            append(static_cast<char>(last_));
            runOfClass(r.parameter, true);
            return walk::Flow::Go;
        }
        if (op == ScanOp::EnterIdentifier) return lookUpIdentifier();
        if (op == ScanOp::KeywordCode) {
            r.result = keyword_;
            return walk::Flow::Go;
        }
        return semanticRare(op, r);
    }
    walk::Flow overflow();
    walk::Flow marker(walk::Word, std::size_t) { return walk::Flow::Go; }

private:
    // Bytes past the end of the token text and the line buffer that an 8-byte copy or the
    // identifier table's reads may touch.
    static constexpr std::size_t copySlack = 8;
    static_assert(IdentifierTable::readSlack <= copySlack);
    // A piece of a line, NUL-terminated, and room for reading 8 bytes from any position.
    using LineBuffer = std::array<char, iopkg::maxLineLength + 1 + copySlack>;

    struct SourceEntry {
        int file = 0;             // I/O package file number
        bool ownsFile = false;    // false for a file mark, which reads on in the same file
        std::uint8_t nameLength = 0;
        std::array<char, maxText> name{};
        // Saved while a nested file is read:
        std::uint16_t lineNumber = 0;
        std::uint8_t position = 0;
        LineBuffer line{};
    };

    void append(char c) {
        if (textLength_ < maxText)
            text_[textLength_++] = c;
        else
            report(ScanDiag::TokenTooLong);  // the character is dropped
    }
    walk::Flow semanticRare(walk::Word op, walk::Registers& r);
    // SkipClass (collect false) and the loop of CollectClass (collect true): while the current
    // character's class is `cls`, accept it (and append it). A run of a class other than line
    // feed and NUL stays inside the current line, so it is stepped through the line buffer
    // here, a piece at a time: the buffer's terminating NUL (or a byte above 127, read as NUL)
    // ends every run, and at the end of a full piece the next piece is read, as accepting its
    // last character does.
    void runOfClass(walk::Word cls, bool collect) {
        if (characterClass[current_] != cls) return;
        if (cls == CharClass::LineFeed || cls == CharClass::Nul) {
            do {
                accept();
                if (collect) append(static_cast<char>(last_));
            } while (characterClass[current_] == cls);
            return;
        }
        reportLine_ = lineNumber_;
        const auto* const line = reinterpret_cast<const unsigned char*>(line_.data());
        unsigned position = position_;
        unsigned char last;
        for (;;) {
            const unsigned start = position;
            do {
                ++position;
            } while (byteClass[line[position]] == cls);
            last = line[position - 1];
            if (collect) appendRun(line + start, position - start);
            if (position < iopkg::maxLineLength) break;
            readPiece();
            position = 0;
            if (byteClass[line[0]] != cls) break;
        }
        last_ = last;
        position_ = static_cast<std::uint8_t>(position);
        setCurrentFromBuffer();
    }
    // Appends `count` characters from the line buffer, as append does one at a time. They are
    // copied 8 at a time: both buffers have room for the bytes past the end of the copy.
    void appendRun(const unsigned char* from, unsigned count) {
        const unsigned length = textLength_;
        const unsigned take = count < maxText - length ? count : maxText - length;
        for (unsigned i = 0; i < take; i += 8) std::memcpy(&text_[length + i], from + i, 8);
        textLength_ = static_cast<std::uint8_t>(length + take);
        for (unsigned i = take; i < count; ++i) report(ScanDiag::TokenTooLong);
    }
    void readPiece();
    void setCurrentFromBuffer() {
        const auto c = static_cast<unsigned char>(line_[position_]);
        current_ = c > 127 ? 0 : c;  // a byte above 127 reads as NUL: the end of the input
    }
    walk::Flow pushSource(bool openFile);
    void popSource();
    void setTextToFileName();
    void endOfInput();
    walk::Flow lookUpIdentifier();

    iopkg::IoPackage& io_;
    Diagnostics& diagnostics_;
    IdentifierTable& identifiers_;
    walk::Machine<Scanner> machine_;

    // Current character state.
    LineBuffer line_{};  // the current piece
    std::uint8_t position_ = 0;    // index of the current character in line_, from 0
    unsigned char current_ = '\n';
    unsigned char last_ = 0;
    std::uint16_t lineNumber_ = 0;
    // Diagnostics name the line of the last character read, so that a string or literal that
    // runs into its line end is reported on its own line, not on the next one.
    std::uint16_t reportLine_ = 0;

    // Token state.
    walk::Word code_ = Token::LineStart;
    std::array<char, maxText + copySlack> text_{};
    std::uint8_t textLength_ = 0;
    TokenValue value_{};
    std::uint8_t keyword_ = 0;     // keyword code of the identifier just entered
    bool finished_ = false;        // end of file emitted (or forced by a fatal failure)

    // Source stack and settings.
    std::array<SourceEntry, maxDepth> sources_{};
    std::size_t depth_ = 0;
    std::array<char, maxText> mainFile_{};
    std::uint8_t mainFileLength_ = 0;
    bool mainFileSet_ = false;
    std::array<char, maxIncludeDirectory> includeDirectory_{};
    std::uint8_t includeDirectoryLength_ = 0;
};

// Message text of scanner diagnostic 10-23 (empty for any other code).
std::string_view scannerMessage(walk::Word code);

}  // namespace lexgram
