// Reading the lines of a DOS text file through an open handle. A line ends at a line feed; a
// carriage return just before it (or just before the end of the file) is not part of the line.
// A last line without a line end is a line like any other; a file that ends with a line feed
// has no empty line after it. With `endAtCtrlZ` the file ends at its first Ctrl-Z (26).
//
// Lines come in pieces of at most `pieceLimit` characters, so that no line, however long,
// needs more memory than that: a piece says whether it ends its line. A read error ends the
// file where it happened.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

class TextLineReader {
public:
    static constexpr std::size_t defaultPieceLimit = 1 << 16;

    // `pieceLimit` is at least 2.
    explicit TextLineReader(int handle, bool endAtCtrlZ = false,
                            std::size_t pieceLimit = defaultPieceLimit);

    // The next piece of the current line; false at the end of the file. The piece stays valid
    // until the next call. A line too long for one piece comes as several, the last one with
    // `lineEnds` set (it may be empty).
    bool nextPiece(std::string_view& piece, bool& lineEnds);

    // The next whole line, cut to its first `keep` characters; false at the end of the file.
    bool nextLine(std::string& line, std::size_t keep);

private:
    bool fill();  // more bytes after the unread ones; false when none came

    int handle_;
    bool endAtCtrlZ_;
    std::size_t pieceLimit_;
    std::vector<char> buffer_;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool atEnd_ = false;       // nothing more to read from the handle
    bool insideLine_ = false;  // a piece of the current line has been handed out
};

}  // namespace dos
