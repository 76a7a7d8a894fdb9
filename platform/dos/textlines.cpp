// DOS text lines from large reads: a line found whole in the buffer is handed out in place;
// only the bytes of a line that crosses the end of the buffer are moved to its start.
#include "platform/dos/textlines.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/files.h"

namespace dos {

namespace {

constexpr std::size_t readChunk = 1 << 18;
constexpr char ctrlZ = 26;

std::string_view withoutReturn(const char* start, std::size_t length) {
    if (length > 0 && start[length - 1] == '\r') --length;
    return {start, length};
}

}  // namespace

TextLineReader::TextLineReader(int handle, bool endAtCtrlZ, std::size_t pieceLimit)
    : handle_(handle),
      endAtCtrlZ_(endAtCtrlZ),
      pieceLimit_(std::max<std::size_t>(pieceLimit, 2)),
      buffer_(std::max(readChunk, pieceLimit_ + 1)) {}

bool TextLineReader::fill() {
    if (atEnd_) return false;
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, size_ - pos_);
        size_ -= pos_;
        pos_ = 0;
    }
    const long n = readFile(handle_, buffer_.data() + size_, buffer_.size() - size_);
    if (n <= 0) {
        atEnd_ = true;
        return false;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    if (got < buffer_.size() - size_) atEnd_ = true;  // a short read is the end of the file
    if (endAtCtrlZ_) {
        if (const void* z = std::memchr(buffer_.data() + size_, ctrlZ, got)) {
            size_ = static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.data());
            atEnd_ = true;
            return true;
        }
    }
    size_ += got;
    return true;
}

bool TextLineReader::nextPiece(std::string_view& piece, bool& lineEnds) {
    for (;;) {
        const char* start = buffer_.data() + pos_;
        const std::size_t available = size_ - pos_;
        const std::size_t look = std::min(available, pieceLimit_);
        if (const void* found = std::memchr(start, '\n', look)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
            pos_ += length + 1;
            piece = withoutReturn(start, length);
            lineEnds = true;
            insideLine_ = false;
            return true;
        }
        if (available >= pieceLimit_) {
            // A full piece; a carriage return at its end waits, as it may end the line.
            std::size_t length = pieceLimit_;
            if (start[length - 1] == '\r') --length;
            pos_ += length;
            piece = {start, length};
            lineEnds = false;
            insideLine_ = true;
            return true;
        }
        if (fill()) continue;
        // The end of the file: what is left is the last line, or its last piece.
        start = buffer_.data() + pos_;
        if (pos_ == size_ && !insideLine_) return false;
        piece = withoutReturn(start, size_ - pos_);
        pos_ = size_;
        lineEnds = true;
        insideLine_ = false;
        return true;
    }
}

bool TextLineReader::nextLine(std::string& line, std::size_t keep) {
    line.clear();
    std::string_view piece;
    bool lineEnds = false;
    if (!nextPiece(piece, lineEnds)) return false;
    for (;;) {
        if (line.size() < keep) line.append(piece.substr(0, keep - line.size()));
        if (lineEnds || !nextPiece(piece, lineEnds)) return true;
    }
}

}  // namespace dos
