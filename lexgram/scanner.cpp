// The scanner's host side: character reading, token text and value, the source stack, the
// semantic operations and the scanner diagnostics.
#include "lexgram/scanner.h"

#include <algorithm>
#include <cstring>

#include "lexgram/charclass.h"
#include "lexgram/scannerTable.h"
#include "walk/scannerdiag.h"

namespace lexgram {

namespace {

// The codes of this scanner's names file are those every scanner host reports (numbered in a
// row from the first).
static_assert(ScanDiag::EmptyString == walk::ScannerDiag::EmptyString &&
              ScanDiag::StackOverflow == walk::ScannerDiag::StackOverflow &&
              ScanDiag::TooManyIdChars == walk::ScannerDiag::TooManyIdChars);

constexpr walk::Word firstFatal = ScanDiag::StackOverflow;

}  // namespace

std::string_view scannerMessage(walk::Word code) { return walk::scannerMessage(code); }

Scanner::Scanner(iopkg::IoPackage& io, Diagnostics& diagnostics, IdentifierTable& identifiers)
    : io_(io), diagnostics_(diagnostics), identifiers_(identifiers), machine_(scannerTable, *this) {
    setIncludeDirectory(defaultIncludeDirectory);
}

void Scanner::setMainFile(std::string_view name) {
    name = name.substr(0, std::min(name.size(), maxText));
    std::copy(name.begin(), name.end(), mainFile_.begin());
    mainFileLength_ = static_cast<std::uint8_t>(name.size());
    mainFileSet_ = true;
}

void Scanner::setIncludeDirectory(std::string_view directory) {
    directory = directory.substr(0, std::min(directory.size(), maxIncludeDirectory));
    std::copy(directory.begin(), directory.end(), includeDirectory_.begin());
    includeDirectoryLength_ = static_cast<std::uint8_t>(directory.size());
}

std::string_view Scanner::fileName() const {
    if (depth_ == 0) return {};
    const SourceEntry& top = sources_[depth_ - 1];
    return {top.name.data(), top.nameLength};
}

// ---- Reading characters ----------------------------------------------------------------------

void Scanner::refill() {
    Block& b = block();
    b.base += b.end;
    b.end =
        io_.getBlock(sources_[depth_ - 1].file, reinterpret_cast<char*>(b.bytes.data()), blockSize);
    b.bytes[b.end] = 0;
    cursor_ = b.bytes.data();
    end_ = cursor_ + b.end;
    class_ = classAt(cursor_);
}

void Scanner::bufferEnd() {
    if (depth_ == 0) {
        cursor_ = noInput_.data();
        end_ = cursor_ + 1;
        class_ = CharClass::Nul;
        return;
    }
    if (saved_) {
        Block& b = block();
        saved_ = false;
        cursor_ = b.bytes.data() + b.resume;
        end_ = b.bytes.data() + b.end;
        origin_ = b.base + b.resume;
        if (cursor_ != end_) {
            class_ = classAt(cursor_);
            return;
        }
    }
    refill();
}

std::size_t Scanner::passPiece(unsigned char* out) {
    constexpr std::uint64_t pieceLength = iopkg::maxLineLength;
    std::uint64_t at = place();
    const std::uint64_t limit = origin_ + (at - origin_) / pieceLength * pieceLength + pieceLength;
    std::size_t n = 0;
    while (at < limit) {
        if (cursor_ == end_) {
            refill();
            if (cursor_ == end_) break;  // the end of the file
        }
        const unsigned char c = *cursor_++;
        ++at;
        if (out != nullptr) out[n] = c;
        ++n;
        if (c == '\n') break;
    }
    origin_ = at;
    return n;
}

void Scanner::acceptRare() {
    if (class_ == CharClass::LineFeed) {
        last_ = '\n';
        reportLine_ = lineNumber_;
        ++lineNumber_;
        if (!saved_ && depth_ > 0) origin_ = place() + 1;  // a piece begins after it
        step();
    } else if (class_ == CharClass::Nul) {
        // NUL stays current; the line it was reached on stays the one diagnostics name.
        reportLine_ = reportLine();
        last_ = 0;
    } else if (class_ == CharClass::Stray) {
        // A NUL byte among them must not make diagnostics name the line before (see reportLine).
        reportLine_ = lineNumber_;
        last_ = *cursor_;
        step();
    } else {
        last_ = *cursor_;
        step();
    }
}

void Scanner::runOn(walk::Word cls, bool collect) {
    bufferEnd();
    while (class_ == cls) {
        const unsigned char* p = runEnd(cursor_ + 1, cls);
        last_ = p[-1];
        if (collect) appendRun(cursor_, static_cast<unsigned>(p - cursor_));
        cursor_ = p;
        class_ = byteClass[*p];
        if (p != end_) {
            if (class_ == CharClass::Nul) class_ = CharClass::Stray;
            return;
        }
        bufferEnd();
    }
}

// ---- Token text and value --------------------------------------------------------------------

void Scanner::appendCut(const unsigned char* from, unsigned count) {
    const unsigned take = static_cast<unsigned>(maxText) - textLength_;
    std::memcpy(&text_[textLength_], from, take);
    textLength_ = static_cast<std::uint8_t>(maxText);
    for (unsigned i = take; i < count; ++i) report(ScanDiag::TokenTooLong);
}

walk::Flow Scanner::report(walk::Word code) {
    diagnostics_.scannerDiagnostic(reportLine(), fileName(), scannerMessage(code),
                                   code >= firstFatal);
    return walk::Flow::Go;
}

walk::Flow Scanner::overflow() {
    report(ScanDiag::StackOverflow);
    endOfInput();
    return walk::Flow::Suspend;
}

void Scanner::endOfInput() {
    code_ = Token::EndOfFile;
    finished_ = true;
}

walk::Flow Scanner::enterIdentifier() {
    const IdentifierTable::Lookup found = identifiers_.enterPadded(text_.data(), textLength_);
    value_ = {0, found.slot, 0};
    keyword_ = 0;
    switch (found.status) {
    case IdentifierTable::Status::found:
    case IdentifierTable::Status::entered: keyword_ = identifiers_.keywordCode(found.slot); break;
    case IdentifierTable::Status::tableFull: report(ScanDiag::TooManyIds); break;
    case IdentifierTable::Status::poolFull: report(ScanDiag::TooManyIdChars); break;
    }
    return walk::Flow::Go;
}

// ---- Source stack ----------------------------------------------------------------------------

void Scanner::setTextToFileName() {
    const std::string_view name = fileName();
    std::copy(name.begin(), name.end(), text_.begin());
    textLength_ = static_cast<std::uint8_t>(name.size());
}

std::string_view Scanner::mainFileGiven() const {
    return mainFileSet_ ? std::string_view(mainFile_.data(), mainFileLength_) : io_.name(1);
}

std::size_t Scanner::sourceName(std::string_view given, std::array<char, maxText>& name) const {
    std::size_t length = 0;
    auto add = [&](std::string_view part) {
        for (char c : part) {
            if (length == maxText) return;
            name[length++] = c;
        }
    };
    if (!given.empty() && given[0] == '%') {
        add({includeDirectory_.data(), includeDirectoryLength_});
        add(given.substr(1));
    } else {
        add(given);
    }
    return length;
}

std::string Scanner::mainFileName() const {
    std::array<char, maxText> name{};
    return std::string(name.data(), sourceName(mainFileGiven(), name));
}

// OpenSourceFile (openFile) and PushFileMark.
walk::Flow Scanner::pushSource(bool openFile) {
    if (!diagnostics_.aborted() && depth_ == maxDepth) report(ScanDiag::IncludeTooDeep);
    if (diagnostics_.aborted()) {
        endOfInput();
        return walk::Flow::Suspend;
    }
    if (!openFile && depth_ == 0) return walk::Flow::Go;  // a file mark needs a file to read

    // The name: argument 1 for the main file, else the token text.
    std::array<char, maxText> name{};
    const std::size_t length = sourceName(depth_ == 0 ? mainFileGiven() : text(), name);

    int file = depth_ > 0 ? sources_[depth_ - 1].file : 0;
    if (depth_ > 0) {
        SourceEntry& top = sources_[depth_ - 1];
        top.lineNumber = lineNumber_;
        if (openFile) {
            top.reading = {cursor_, end_, saved_, origin_};
        } else {
            // The rest of the current piece is read once the mark ends; the mark reads on
            // with the next piece.
            std::size_t n;
            if (saved_) {
                n = static_cast<std::size_t>(end_ - cursor_);
                std::memmove(top.line.data(), cursor_, n);
                Block& b = block();
                saved_ = false;
                cursor_ = b.bytes.data() + b.resume;
                end_ = b.bytes.data() + b.end;
                origin_ = b.base + b.resume;
            } else {
                n = passPiece(top.line.data());
            }
            top.line[n] = 0;
            top.reading = {top.line.data(), top.line.data() + n, true, 0};
        }
    }
    if (openFile)
        file = io_.openNamed(std::string_view(name.data(), length), iopkg::Mode::read,
                             iopkg::Kind::text);

    const std::size_t index = depth_++;
    SourceEntry& entry = sources_[index];
    entry.file = file;
    entry.ownsFile = openFile;
    if (openFile) {
        entry.block = static_cast<std::uint8_t>(index);
    } else {
        entry.block = sources_[index - 1].block;
    }
    entry.name = name;
    entry.nameLength = static_cast<std::uint8_t>(length);
    setTextToFileName();

    // Read on from a line feed, so that line 1 is read and its first character is current.
    lineNumber_ = 1;
    reportLine_ = 1;
    if (openFile) {
        Block& b = blocks_[index];
        b.base = 0;
        b.end = 0;
        b.resume = 0;
        saved_ = false;
        origin_ = 0;
        refill();
    } else if (cursor_ == end_) {
        refill();
    } else {
        class_ = classAt(cursor_);
    }
    return walk::Flow::Go;
}

// CloseSourceFile and PopFileMark. An entry that reads a file of its own (an
// include, the main file) closes it whenever it is popped; a file-mark entry shares the file of
// the entry below and closes nothing.
void Scanner::popSource() {
    if (depth_ == 0) return;
    SourceEntry& top = sources_[depth_ - 1];
    if (top.ownsFile) {
        io_.close(top.file);
    } else if (!saved_) {
        // A file mark ends: the rest of its current piece is skipped, and the file is read on
        // from there once the saved piece is read. (In a saved piece, that piece was the
        // current one: the file is read on where it was.)
        passPiece(nullptr);
        Block& b = block();
        b.resume = static_cast<std::size_t>(cursor_ - b.bytes.data());
    }
    --depth_;
    if (depth_ == 0) return;
    SourceEntry& restored = sources_[depth_ - 1];
    lineNumber_ = restored.lineNumber;
    reportLine_ = restored.lineNumber;
    cursor_ = restored.reading.cursor;
    end_ = restored.reading.end;
    saved_ = restored.reading.saved;
    origin_ = restored.reading.origin;
    class_ = classAt(cursor_);
    setTextToFileName();
}

void Scanner::closeAll() {
    while (depth_ > 0) {
        SourceEntry& top = sources_[--depth_];
        if (top.ownsFile) io_.close(top.file);
    }
}

// ---- Semantic operations ---------------------------------------------------------------------

void Scanner::convert(walk::Word base) {
    static constexpr unsigned bases[] = {10, 8, 16};
    if (base < 3)
        value_ = convertInteger(text(), bases[base]);
    else
        value_ = {0, 1, 0};
}

bool Scanner::popFileMark() {
    // A closing file mark closes the innermost file mark; with none open (the main file or an
    // include on top) there is nothing to close: the mark is ignored.
    if (depth_ > 1 && !sources_[depth_ - 1].ownsFile) {
        popSource();
        return true;
    }
    report(ScanDiag::IllegalChar);
    return false;
}

}  // namespace lexgram
