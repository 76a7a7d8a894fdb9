// The scanner: the scanner instance of the table machine and its host side. Each call of
// next() runs the scanner's table program until it emits one token; the token's code, text and
// value are then readable here. The host side holds what the table program works on:
//   - the current character and its character class (found once per character step), the
//     source read a block at a time through the I/O package (text mode) and scanned in place;
//   - the token text (at most 127 characters) and value;
//   - the source stack of at most 10 files (the main file, includes and file marks);
//   - the 19 semantic operations (14-32) and the scanner diagnostics 10-23.
// All state is fixed in size and set up at construction; nothing is allocated per token.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "iopkg/escapedform.h"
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
    static constexpr std::size_t maxText = 127;  // token text, file names
    static constexpr std::size_t maxDepth = 10;  // source stack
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
    // The name under which the main file is opened: as given (argument 1, or setMainFile), a
    // leading "%" replaced by the include directory, cut to 127 characters.
    std::string mainFileName() const;

    // Closes every source file still open, innermost first (end of the pass).
    void closeAll();

    // The machine's host side (called by walk::Machine only).
    static constexpr std::size_t stackCapacity = 10;
    static constexpr bool recovers = false;
    // The operations run most often, most frequent first: each has a handler of its own.
    static constexpr std::array<walk::Word, 6> frequentOperations{
        ScanOp::SkipClass,   ScanOp::CollectClass,   ScanOp::EnterIdentifier,
        ScanOp::KeywordCode, ScanOp::ConvertInteger, ScanOp::ConversionStatus};
    walk::Word current() const { return class_; }
    // Accepting the current character: a line feed counts the next line (line number + 1), any
    // character but NUL steps on. NUL, the end of the input, stays current. Line feed, NUL, the
    // class "other" and stray bytes are the classes from LineFeed up: one test sends them to
    // acceptRare.
    void accept() {
        if (class_ >= CharClass::LineFeed) {
            acceptRare();
            return;
        }
        last_ = *cursor_;
        step();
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
        return walk::Flow::Suspend;
    }
    walk::Flow report(walk::Word code);
    // Every semantic operation, each written once. The machine calls it with the op a constant
    // for each of frequentOperations (the switch folds to that op's case, inlined into its
    // handler) and with the op in a register for the others. The long, rare operations are
    // calls from here.
    walk::Flow semantic(walk::Word op, walk::Registers& r) {
        switch (op) {
        case ScanOp::AppendChar: append(static_cast<char>(last_)); break;
        case ScanOp::CollectClass:
            append(static_cast<char>(last_));
            runOfClass(r.parameter, true);
            break;
        case ScanOp::AppendQuestionMark: append('?'); break;
        case ScanOp::AppendEscapedChar: append(iopkg::escapedCharacter(last_)); break;
        case ScanOp::ClearText: textLength_ = 0; break;
        case ScanOp::SkipClass: runOfClass(r.parameter, false); break;
        case ScanOp::TestHexLetter: r.result = (last_ >= 'A' && last_ <= 'F') ? 1 : 0; break;
        case ScanOp::TestEscapeLetter:
            r.result = iopkg::escapedCharacter(last_) != '?' ? 1 : 0;
            break;
        case ScanOp::DigitValue: r.result = static_cast<walk::Word>(last_ - '0'); break;
        case ScanOp::EnterIdentifier: return lookUpIdentifier();
        case ScanOp::KeywordCode: r.result = keyword_; break;
        case ScanOp::ConvertInteger: convert(r.parameter); break;
        case ScanOp::SetValueOne: value_ = {0, 1, 0}; break;
        case ScanOp::ConversionStatus: r.result = value_.kind; break;
        case ScanOp::OpenSourceFile: return pushSource(true);
        case ScanOp::PushFileMark: return pushSource(false);
        case ScanOp::IncludeDepth: r.result = static_cast<walk::Word>(depth_); break;
        case ScanOp::CloseSourceFile: popSource(); break;
        case ScanOp::PopFileMark: r.result = popFileMark() ? 1 : 0; break;
        default: break;
        }
        return walk::Flow::Go;
    }
    walk::Flow overflow();
    walk::Flow marker(walk::Word, std::size_t) { return walk::Flow::Go; }

private:
    // Bytes past the end of the token text and of the buffers read that an 8-byte copy or
    // the identifier table's reads may touch.
    static constexpr std::size_t copySlack = 8;
    static_assert(IdentifierTable::readSlack <= copySlack);
    // A saved piece of a line, NUL-terminated, and room for reading 8 bytes from any position.
    using LineBuffer = std::array<unsigned char, iopkg::maxLineLength + 1 + copySlack>;

    // A source file is read a block at a time (through the I/O package, text mode) and scanned
    // where it lies, a NUL after the block's bytes. The file's lines are pieces of at most 127
    // characters, as the I/O package's getLine reads them; the pieces matter only to a file
    // mark, which saves the rest of the current piece and reads on with the next one, and on
    // its end skips the rest of its current piece and reads the saved rest.
    static constexpr std::size_t blockSize = 4096;
    struct Block {
        std::uint64_t base = 0;  // place in the file of bytes[0]
        std::size_t end = 0;     // bytes held; bytes[end] is NUL
        std::size_t resume = 0;  // where reading goes on once a saved piece is read
        std::array<unsigned char, blockSize + 1 + copySlack> bytes{};
    };
    // Where an entry reads: in its file's block, or in a saved piece (its `line`).
    struct Reading {
        const unsigned char* cursor = nullptr;
        const unsigned char* end = nullptr;  // the NUL after what may be read there
        bool saved = false;                  // in the saved piece
        std::uint64_t origin = 0;            // in the block: place in the file where a piece began
                                             // after which only full 127-character pieces came
    };

    struct SourceEntry {
        int file = 0;            // I/O package file number
        bool ownsFile = false;   // false for a file mark, which reads on in the same file
        std::uint8_t block = 0;  // the entry whose block of the file is read (its own, or that
                                 // of the entry of a file mark's file)
        std::uint8_t nameLength = 0;
        std::array<char, maxText> name{};
        // Saved while a nested file is read:
        std::uint16_t lineNumber = 0;
        Reading reading;
        LineBuffer line{};  // the rest of a piece, saved by a file mark
    };

    void append(char c) {
        if (textLength_ < maxText)
            text_[textLength_++] = c;
        else
            report(ScanDiag::TokenTooLong);  // the character is dropped
    }
    // ConvertInteger: the text in the base that parameter selects (0 decimal, 1 octal, 2
    // hexadecimal); 3 makes the value 1.
    void convert(walk::Word base);
    // PopFileMark: closes the innermost file mark; false (and diagnostic 11) when none is open.
    bool popFileMark();

    // Steps to the next character (the current one is neither line feed nor NUL): at the NUL
    // after the bytes in hand reading goes on (bufferEnd); a NUL before it is a stray byte.
    void step() {
        class_ = byteClass[*++cursor_];
        if (class_ == CharClass::Nul) [[unlikely]]
            atNul();
    }
    void atNul() {
        if (cursor_ == end_)
            bufferEnd();
        else
            class_ = CharClass::Stray;
    }
    // The class of the byte at p, which lies among the bytes in hand or is the NUL after them.
    std::uint8_t classAt(const unsigned char* p) const {
        const std::uint8_t c = byteClass[*p];
        return c == CharClass::Nul && p != end_ ? CharClass::Stray : c;
    }
    // The cursor has reached end_: reading goes on in the file's block after a saved piece,
    // else with the file's next block (at the end of the file: the NUL stays current).
    void bufferEnd();
    Block& block() { return blocks_[sources_[depth_ - 1].block]; }
    // The cursor's place in the file (the cursor is in the block).
    std::uint64_t place() {
        Block& b = block();
        return b.base + static_cast<std::size_t>(cursor_ - b.bytes.data());
    }
    // Reads the next block of the current file, the cursor at its start.
    void refill();
    // The cursor is in the block: passes the rest of the current piece, copying it to `out`
    // when given, and returns its length; the cursor is then at the next piece.
    std::size_t passPiece(unsigned char* out);
    // accept for a line feed, a NUL or a character of the class "other".
    void acceptRare();
    // The line diagnostics name: that of the last character read. Accepting an ordinary
    // character leaves the line number as it is, so only a line feed (which counts the next
    // line) and NUL (which keeps the line it was reached on) record it in reportLine_.
    std::uint16_t reportLine() const {
        return last_ == '\n' || last_ == 0 ? reportLine_ : lineNumber_;
    }

    // SkipClass (collect false) and the loop of CollectClass (collect true): while the current
    // character's class is `cls`, accept it (and append it). A run of a class other than line
    // feed and NUL stays inside the current line, so it is stepped through the bytes in hand
    // here: the NUL after them (or a stray byte) ends every run, and at end_ the run goes on
    // where reading goes on, as accepting its last character does.
    void runOfClass(walk::Word cls, bool collect) {
        if (class_ != cls) return;
        if (class_ >= CharClass::LineFeed) {  // line feed, NUL (and "other") through accept
            do {
                accept();
                if (collect) append(static_cast<char>(last_));
            } while (class_ == cls);
            return;
        }
        const unsigned char* p = runEnd(cursor_ + 1, cls);
        // The run's characters are ordinary ones: last_ is set before anything is appended,
        // so that a diagnostic names the current line.
        last_ = p[-1];
        if (collect) appendRun(cursor_, static_cast<unsigned>(p - cursor_));
        cursor_ = p;
        class_ = byteClass[*p];
        if (class_ == CharClass::Nul) [[unlikely]] {
            if (p == end_)
                runOn(cls, collect);
            else
                class_ = CharClass::Stray;
        }
    }
    // The first byte from p on whose class is not `cls` (an ordinary class: the NUL at end_
    // ends the run). The class of that byte is looked up once more by the caller: a loop that
    // only compares compiles to fewer instructions than one that also keeps the class.
    static const unsigned char* runEnd(const unsigned char* p, walk::Word cls) {
        while (byteClass[*p] == cls) ++p;
        return p;
    }
    // A run that reached end_ goes on where reading goes on.
    void runOn(walk::Word cls, bool collect);
    // Appends `count` characters from the bytes read, as append does one at a time. They are
    // copied 8 at a time: both buffers have room for the bytes past the end of the copy.
    void appendRun(const unsigned char* from, unsigned count) {
        const unsigned length = textLength_;
        if (count <= maxText - length) {
            unsigned i = 0;
            do {
                std::memcpy(&text_[length + i], from + i, 8);
                i += 8;
            } while (i < count);
            textLength_ = static_cast<std::uint8_t>(length + count);
            return;
        }
        appendCut(from, count);
    }
    // appendRun when the text cannot take all: the rest is dropped, a diagnostic each.
    void appendCut(const unsigned char* from, unsigned count);
    // The name a source file is opened under, from the name given: a leading "%" stands for the
    // include directory; cut to 127 characters. Gives its length.
    std::size_t sourceName(std::string_view given, std::array<char, maxText>& name) const;
    std::string_view mainFileGiven() const;
    walk::Flow pushSource(bool openFile);
    void popSource();
    void setTextToFileName();
    void endOfInput();
    // EnterIdentifier: a name the table knows is found here; a new one is entered by
    // enterIdentifier.
    walk::Flow lookUpIdentifier() {
        static_assert(maxText <= IdentifierTable::maxNameLength);
        const std::uint64_t known = identifiers_.findPadded(text_.data(), textLength_);
        if (known == 0) return enterIdentifier();
        value_ = {0, IdentifierTable::slotOf(known), 0};
        keyword_ = IdentifierTable::keywordOf(known);
        return walk::Flow::Go;
    }
    walk::Flow enterIdentifier();

    iopkg::IoPackage& io_;
    Diagnostics& diagnostics_;
    IdentifierTable& identifiers_;
    walk::Machine<Scanner> machine_;

    // Current character state. The current character and its class; before the main file is
    // opened, and after it is closed, the cursor rests on a NUL of its own.
    std::array<unsigned char, 1 + copySlack> noInput_{};
    const unsigned char* cursor_ = noInput_.data();
    const unsigned char* end_ = noInput_.data() + 1;
    bool saved_ = false;                        // cursor_ is in the top entry's saved piece
    std::uint64_t origin_ = 0;                  // see Reading
    std::uint8_t class_ = CharClass::LineFeed;  // reading starts as if after a line feed
    unsigned char last_ = 0;
    std::uint16_t lineNumber_ = 0;
    // Diagnostics name the line of the last character read (see reportLine), so that a string
    // or literal that runs into its line end is reported on its own line, not on the next one.
    std::uint16_t reportLine_ = 0;

    // Token state.
    walk::Word code_ = Token::LineStart;
    std::array<char, maxText + copySlack> text_{};
    std::uint8_t textLength_ = 0;
    TokenValue value_{};
    std::uint8_t keyword_ = 0;  // keyword code of the identifier just entered
    bool finished_ = false;     // end of file emitted (or forced by a fatal failure)

    // Source stack and settings.
    std::array<SourceEntry, maxDepth> sources_{};
    std::array<Block, maxDepth> blocks_{};  // by entry; used by entries that own their file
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
