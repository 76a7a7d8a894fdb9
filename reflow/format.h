// The layout engine of reflow: places the tokens the parser hands it on output lines and
// writes each line to standard output when it ends. It decides
//   - the token's text (literals in escaped form, symbols by spelling, the rest as written);
//   - the space before it (none after "(" and ".", before ".", ",", ")" and ";", and between
//     "not" and "=");
//   - where lines end: at the grammar's line breaks (newLine), at the source's line breaks
//     (sourceLineBreak, so blank lines stay), and before a token that would cross the width;
//   - each line's indentation: the nesting depth in steps of 4, 4 more on a line that
//     continues a construct, written as tabs for each full 8 columns and spaces for the rest.
// The output line and the pending token text are fixed buffers, large enough for the longest
// token text the scanner gives (a 127-character string of quotes doubles to 256 characters)
// after the widest indentation the width allows, so no text is ever cut. A longer token comes
// with text pieces that follow it on its line; a line that outgrows the buffer is written in
// parts, the scanner's diagnostics waiting until its end. Nothing is allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "iopkg/iopkg.h"
#include "reflow/diagnostics.h"
#include "reflow/tokencodes.h"
#include "walk/program.h"

namespace reflow {

class Formatter {
public:
    static constexpr int defaultWidth = 120;
    static constexpr int narrowWidth = 80;
    static constexpr int indentStep = 4;
    static constexpr std::size_t maxPending = 2 * 127 + 2;

    explicit Formatter(iopkg::IoPackage& io, int file = iopkg::stdOutput) : io_(io), file_(file) {}

    void setWidth(int width) { width_ = width; }
    // The sink whose scanner diagnostics wait while a line is written in parts (none: no wait).
    void setDiagnostics(Diagnostics* diagnostics) { diagnostics_ = diagnostics; }
    int width() const { return width_; }

    // Places a token of the parser's vocabulary with its scanned text (see the head comment).
    // `continued`: the text goes on in text pieces (a string's closing quote comes with the
    // last one).
    void place(walk::Word code, std::string_view text, bool continued = false);
    // A text piece of a token of code `of`: written right after the text before it, with no
    // space and no line break, as the source has it; `last` ends the token.
    void placePiece(walk::Word of, std::string_view text, bool last);
    // A line-start token (formFeed false) or a form-feed token: writes the line, even if it is
    // empty; a line that ended inside a construct makes the next one a continuation line.
    void sourceLineBreak(bool formFeed);
    // The grammar's line break: ends the line if anything is on it.
    void newLine();
    void indentIn() { indentation_ += indentStep; }
    void indentOut() { indentation_ -= indentStep; }
    // The end of the run: writes the line still being assembled, if it holds anything (the
    // source's last line may have no line end).
    void finish();

    int indentation() const { return indentation_; }

private:
    // Writes the output line, ended by `end` (line feed or form feed), and empties it.
    void writeLine(char end);
    void putIndentation(int columns);
    // Appends text to the line. A text of at most 16 characters is copied as 16 bytes: every
    // text handed here has that many readable bytes (the scanner's token text, pending_, the
    // padded spellings, the blanks).
    void putText(std::string_view text);
    // The same for at most 16 characters at `from`, of which 16 bytes are read.
    void putShort(const char* from, std::size_t n);
    // Room for n more characters and a line end (see putText).
    void makeRoom(std::size_t n);
    // The pending text of a token (empty for the bookkeeping tokens).
    std::string_view tokenText(walk::Word code, std::string_view text, bool continued);

    iopkg::IoPackage& io_;
    int file_;
    Diagnostics* diagnostics_ = nullptr;
    bool inParts_ = false;  // part of the current line is written already
    int width_ = defaultWidth;
    int indentation_ = 0;
    int column_ = 0;
    walk::Word last_ = Token::LineStart;  // the last token that placed text
    bool atLineStart_ = true;
    bool boundary_ = true;
    bool continuation_ = false;
    std::size_t length_ = 0;
    // Room for a line: the widest indentation the width allows before the longest pending text
    // is narrower than this (the indentation is moved left to make a long token fit).
    std::array<char, 512> line_{};
    std::array<char, maxPending + 16> pending_{};
};

}  // namespace reflow
