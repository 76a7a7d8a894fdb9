// The scanner's host side: character reading, token text and value, the source stack, the
// semantic operations and the scanner diagnostics.
#include "lexgram/scanner.h"

#include <algorithm>

#include "lexgram/charclass.h"
#include "lexgram/scannerTable.h"

namespace lexgram {

namespace {

struct Message {
    walk::Word code;
    std::string_view text;
};

constexpr Message messages[] = {
    {ScanDiag::EmptyString, "String literal does not contain any characters"},
    {ScanDiag::IllegalChar, "Illegal character in source ignored"},
    {ScanDiag::IllegalCharLit, "Illegal character literal"},
    {ScanDiag::IllegalEscape, "Illegal extended character"},
    {ScanDiag::BadInclude, "Syntax error in include statement"},
    {ScanDiag::IllegalInteger, "Illegal integer literal"},
    {ScanDiag::IntegerTooLarge, "Integer literal too large"},
    {ScanDiag::CommentAtEnd, "Comment ends at end of file"},
    {ScanDiag::StringAtLineEnd, "String literal ends at end of line"},
    {ScanDiag::TokenTooLong, "Token too long; truncated to 127 characters"},
    {ScanDiag::StackOverflow, "Fatal compiler error (Scanner WALK stack overflow)"},
    {ScanDiag::IncludeTooDeep, "Include file nesting too deep"},
    {ScanDiag::TooManyIds, "Too many identifiers"},
    {ScanDiag::TooManyIdChars, "Too many identifiers (characters)"},
};
static_assert(std::size(messages) == 14);

constexpr walk::Word firstFatal = ScanDiag::StackOverflow;

// Character that escape letter `c` stands for.
char escaped(unsigned char c) {
    switch (c) {
        case 'E': return '\0';
        case 'F': return '\f';
        case 'N': return '\n';
        case 'S': return ' ';
        case 'T': return '\t';
        default: return '?';
    }
}

}  // namespace

std::string_view scannerMessage(walk::Word code) {
    for (const Message& m : messages)
        if (m.code == code) return m.text;
    return {};
}

Scanner::Scanner(iopkg::IoPackage& io, Diagnostics& diagnostics, IdentifierTable& identifiers)
    : io_(io),
      diagnostics_(diagnostics),
      identifiers_(identifiers),
      machine_(scannerTable, *this) {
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

void Scanner::readPiece() {
    position_ = 0;
    if (depth_ == 0) {
        line_[0] = '\0';
        return;
    }
    io_.getLine(sources_[depth_ - 1].file, line_.data());
}

// ---- Token text and value --------------------------------------------------------------------

walk::Flow Scanner::report(walk::Word code) {
    diagnostics_.scannerDiagnostic(reportLine_, fileName(), scannerMessage(code),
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

walk::Flow Scanner::lookUpIdentifier() {
    const IdentifierTable::Lookup found = identifiers_.enterPadded(text_.data(), textLength_);
    value_ = {0, found.slot, 0};
    keyword_ = 0;
    switch (found.status) {
        case IdentifierTable::Status::found:
        case IdentifierTable::Status::entered:
            keyword_ = identifiers_.keywordCode(found.slot);
            break;
        case IdentifierTable::Status::tableFull:
            report(ScanDiag::TooManyIds);
            break;
        case IdentifierTable::Status::poolFull:
            report(ScanDiag::TooManyIdChars);
            break;
    }
    return walk::Flow::Go;
}

// ---- Source stack ----------------------------------------------------------------------------

void Scanner::setTextToFileName() {
    const std::string_view name = fileName();
    std::copy(name.begin(), name.end(), text_.begin());
    textLength_ = static_cast<std::uint8_t>(name.size());
}

// OpenSourceFile (openFile) and PushFileMark.
walk::Flow Scanner::pushSource(bool openFile) {
    if (!diagnostics_.aborted() && depth_ == maxDepth) report(ScanDiag::IncludeTooDeep);
    if (diagnostics_.aborted()) {
        endOfInput();
        return walk::Flow::Suspend;
    }
    if (!openFile && depth_ == 0) return walk::Flow::Go;  // a file mark needs a file to read

    // The name: argument 1 for the main file, else the token text; a leading "%" stands for
    // the include directory. Cut to 127 characters.
    std::array<char, maxText> name{};
    std::size_t length = 0;
    auto add = [&](std::string_view part) {
        for (char c : part) {
            if (length == maxText) return;
            name[length++] = c;
        }
    };
    std::string_view given;
    if (depth_ == 0)
        given = mainFileSet_ ? std::string_view(mainFile_.data(), mainFileLength_) : io_.name(1);
    else
        given = text();
    if (!given.empty() && given[0] == '%') {
        add({includeDirectory_.data(), includeDirectoryLength_});
        add(given.substr(1));
    } else {
        add(given);
    }

    int file = depth_ > 0 ? sources_[depth_ - 1].file : 0;
    if (depth_ > 0) {
        SourceEntry& top = sources_[depth_ - 1];
        top.lineNumber = lineNumber_;
        top.position = position_;
        top.line = line_;
    }
    if (openFile)
        file = io_.openNamed(std::string_view(name.data(), length), iopkg::Mode::read,
                             iopkg::Kind::text);

    SourceEntry& entry = sources_[depth_++];
    entry.file = file;
    entry.ownsFile = openFile;
    entry.name = name;
    entry.nameLength = static_cast<std::uint8_t>(length);
    setTextToFileName();

    // Read on from a line feed, so that line 1 is read and its first character is current.
    lineNumber_ = 1;
    reportLine_ = 1;
    readPiece();
    setCurrentFromBuffer();
    return walk::Flow::Go;
}

// CloseSourceFile and PopFileMark. An entry that reads a file of its own (an
// include, the main file) closes it whenever it is popped; a file-mark entry shares the file of
// the entry below and closes nothing.
void Scanner::popSource() {
    if (depth_ == 0) return;
    SourceEntry& top = sources_[depth_ - 1];
    if (top.ownsFile) io_.close(top.file);
    --depth_;
    if (depth_ == 0) return;
    SourceEntry& restored = sources_[depth_ - 1];
    lineNumber_ = restored.lineNumber;
    reportLine_ = restored.lineNumber;
    position_ = restored.position;
    line_ = restored.line;
    setCurrentFromBuffer();
    setTextToFileName();
}

void Scanner::closeAll() {
    while (depth_ > 0) {
        SourceEntry& top = sources_[--depth_];
        if (top.ownsFile) io_.close(top.file);
    }
}

// ---- Semantic operations ---------------------------------------------------------------------

walk::Flow Scanner::semanticRare(walk::Word op, walk::Registers& r) {
    // Every integer literal asks for these two: tested before the switch's jump table.
    if (op == ScanOp::ConvertInteger) {
        static constexpr unsigned bases[] = {10, 8, 16};
        if (r.parameter < 3)
            value_ = convertInteger(text(), bases[r.parameter]);
        else
            value_ = {0, 1, 0};
        return walk::Flow::Go;
    }
    if (op == ScanOp::ConversionStatus) {
        r.result = value_.kind;
        return walk::Flow::Go;
    }
    switch (op) {
        case ScanOp::AppendChar:
            append(static_cast<char>(last_));
            break;
        case ScanOp::CollectClass:
            append(static_cast<char>(last_));
            runOfClass(r.parameter, true);
            break;
        case ScanOp::AppendQuestionMark:
            append('?');
            break;
        case ScanOp::AppendEscapedChar:
            append(escaped(last_));
            break;
        case ScanOp::ClearText:
            textLength_ = 0;
            break;
        case ScanOp::SkipClass:
            runOfClass(r.parameter, false);
            break;
        case ScanOp::TestHexLetter:
            r.result = (last_ >= 'A' && last_ <= 'F') ? 1 : 0;
            break;
        case ScanOp::TestEscapeLetter:
            r.result = (last_ == 'E' || last_ == 'F' || last_ == 'N' || last_ == 'S' ||
                        last_ == 'T') ? 1 : 0;
            break;
        case ScanOp::DigitValue:
            r.result = static_cast<walk::Word>(last_ - '0');
            break;
        case ScanOp::EnterIdentifier:
            return lookUpIdentifier();
        case ScanOp::KeywordCode:
            r.result = keyword_;
            break;
        case ScanOp::SetValueOne:
            value_ = {0, 1, 0};
            break;
        case ScanOp::OpenSourceFile:
            return pushSource(true);
        case ScanOp::PushFileMark:
            return pushSource(false);
        case ScanOp::IncludeDepth:
            r.result = static_cast<walk::Word>(depth_);
            break;
        case ScanOp::CloseSourceFile:
            popSource();
            break;
        case ScanOp::PopFileMark:
            // A closing file mark closes the innermost file mark; with none open (the main
            // file or an include on top) there is nothing to close: the mark is ignored.
            if (depth_ > 1 && !sources_[depth_ - 1].ownsFile) {
                popSource();
                r.result = 1;
            } else {
                report(ScanDiag::IllegalChar);
                r.result = 0;
            }
            break;
        default:
            break;
    }
    return walk::Flow::Go;
}

}  // namespace lexgram
