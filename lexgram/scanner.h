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
    void next();

    // The token just emitted.
    walk::Word code() const { return code_; }
    std::string_view text() const { return {text_.data(), textLength_}; }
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
    walk::Flow emit(walk::Word value);
    walk::Flow report(walk::Word code);
    // The frequent operations are here, for the machine's loop; the rest in semanticRare.
    walk::Flow semantic(walk::Word op, walk::Registers& r) {
        switch (op) {
            case ScanOp::CollectClass:
                append(static_cast<char>(last_));
                while (characterClass[current_] == r.parameter) {
                    accept();
                    append(static_cast<char>(last_));
                }
                return walk::Flow::Go;
            case ScanOp::SkipClass:
                while (characterClass[current_] == r.parameter) accept();
                return walk::Flow::Go;
            case ScanOp::AppendChar:
                append(static_cast<char>(last_));
                return walk::Flow::Go;
            case ScanOp::KeywordCode:
                r.result = keyword_;
                return walk::Flow::Go;
            default:
                return semanticRare(op, r);
        }
    }
    walk::Flow overflow();
    walk::Flow marker(walk::Word, std::size_t) { return walk::Flow::Go; }

private:
    struct SourceEntry {
        int file = 0;             // I/O package file number
        bool ownsFile = false;    // false for a file mark, which reads on in the same file
        std::uint8_t nameLength = 0;
        std::array<char, maxText> name{};
        // Saved while a nested file is read:
        std::uint16_t lineNumber = 0;
        std::uint8_t position = 0;
        std::array<char, iopkg::maxLineLength + 1> line{};
    };

    void append(char c) {
        if (textLength_ < maxText)
            text_[textLength_++] = c;
        else
            report(ScanDiag::TokenTooLong);  // the character is dropped
    }
    walk::Flow semanticRare(walk::Word op, walk::Registers& r);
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
    std::array<char, iopkg::maxLineLength + 1> line_{};  // the current piece, NUL-terminated
    std::uint8_t position_ = 0;    // index of the current character in line_, from 0
    unsigned char current_ = '\n';
    unsigned char last_ = 0;
    std::uint16_t lineNumber_ = 0;
    // Diagnostics name the line of the last character read, so that a string or literal that
    // runs into its line end is reported on its own line, not on the next one.
    std::uint16_t reportLine_ = 0;

    // Token state.
    walk::Word code_ = Token::LineStart;
    std::array<char, maxText> text_{};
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
