// The numbered, buffered files of the pass programs.
// Each file has one buffer used in one direction at a time: unread input is buffer[pos, end),
// output not yet written is buffer[0, pending); at most one of the two is non-empty.
#include "iopkg/iopkg.h"

#include <charconv>
#include <limits>
#include <optional>
#include <cstdio>
#include <iostream>
#include <unistd.h>
#include <vector>

#include "platform/dos/files.h"

namespace iopkg {

namespace {

constexpr std::size_t bufferSize = 64 * 1024;
constexpr int fileCount = lastFile - stdInput + 1;
constexpr unsigned char ctrlZ = 26;

constexpr const char* invalidInteger = "invalid integer input";
constexpr const char* unableToOpen = "unable to open file";
constexpr const char* closedFile = "operation on closed file";
constexpr const char* tooManyFiles = "too many assigned files";
constexpr const char* deleteFailed = "delete failed";
constexpr const char* readFailed = "read failed";
constexpr const char* writeFailed = "write failed";
constexpr const char* seekFailed = "seek failed";

}  // namespace

struct IoPackage::File {
    std::string name;
    int handle = -1;
    bool isOpen = false;
    bool standard = false;     // the host handle stays open when the file is closed
    bool canRead = false;
    bool canWrite = false;
    bool text = true;
    bool cut = false;          // a bound name longer than maxArgumentLength
    bool atEnd = false;        // end of file or Ctrl-Z seen
    bool flushEachPut = false;
    bool flushesOutput = false;  // standard input: standard output is flushed before reading
    std::vector<unsigned char> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    std::size_t pending = 0;
};

IoError::IoError(std::string fileName, std::string reason)
    : line_("** I/O error on file " + (fileName.empty() ? std::string("(null)") : fileName) + ": " +
            reason) {}

IoPackage::IoPackage() : files_(new File[fileCount]) {
    const char* names[] = {"stdinput", "stdoutput", "stderror"};
    for (int file = stdInput; file <= stdError; ++file) {
        File& f = slot(file);
        f.name = names[file - stdInput];
        f.standard = true;
        f.handle = file - stdInput;  // host handles 0, 1, 2
        f.isOpen = true;
        f.canRead = file == stdInput;
        f.canWrite = file != stdInput;
        f.flushesOutput = file == stdInput;
        f.flushEachPut = file == stdError || (file == stdOutput && ::isatty(f.handle) == 1);
        f.buffer.resize(bufferSize);
    }
}

IoPackage::~IoPackage() {
    for (int i = 0; i < fileCount; ++i) {
        File& f = files_[i];
        if (!f.isOpen) continue;
        if (f.pending > 0) dos::writeFile(f.handle, f.buffer.data(), f.pending);
        if (!f.standard) dos::closeFile(f.handle);
    }
    delete[] files_;
}

IoPackage::File& IoPackage::slot(int file) { return files_[file - stdInput]; }

void IoPackage::fail(const std::string& name, const char* reason) {
    // What was written stays written, and comes before the failure line.
    for (int file : {stdOutput, stdError}) {
        File& f = slot(file);
        if (f.isOpen && f.pending > 0) {
            dos::writeFile(f.handle, f.buffer.data(), f.pending);
            f.pending = 0;
        }
    }
    throw IoError(name, reason);
}

IoPackage::File& IoPackage::use(int file) {
    if (file < stdInput || file > lastFile) fail(noName_, closedFile);
    File& f = slot(file);
    if (!f.isOpen) fail(f.name, closedFile);
    return f;
}

void IoPackage::bindArguments(int argc, const char* const* argv) {
    for (int file = 1; file <= lastBoundFile; ++file) {
        File& f = slot(file);
        if (f.isOpen) close(file);
        const char* argument = file < argc && argv != nullptr ? argv[file] : nullptr;
        std::string_view text = argument != nullptr ? argument : "";
        f.cut = text.size() > maxArgumentLength;
        f.name = std::string(text.substr(0, maxArgumentLength));
    }
}

const std::string& IoPackage::name(int file) const {
    if (file < stdInput || file > lastFile) return noName_;
    return files_[file - stdInput].name;
}

void IoPackage::openSlot(File& f, Mode mode, Kind kind) {
    if (f.name.empty() || f.cut) fail(f.name, unableToOpen);
    dos::Access access = dos::Access::read;
    if (mode == Mode::write) access = dos::Access::write;
    if (mode == Mode::readWrite) access = dos::Access::readWrite;
    const int handle = dos::openFile(f.name, access);
    if (handle < 0) fail(f.name, unableToOpen);
    f.handle = handle;
    f.isOpen = true;
    f.canRead = mode != Mode::write;
    f.canWrite = mode != Mode::read;
    f.text = kind == Kind::text;
    f.atEnd = false;
    f.flushEachPut = false;
    f.pos = f.end = f.pending = 0;
    if (f.buffer.empty()) f.buffer.resize(bufferSize);
}

void IoPackage::open(int file, Mode mode, Kind kind) {
    if (file < stdInput || file > lastFile) fail(noName_, unableToOpen);
    File& f = slot(file);
    if (f.standard) {
        if (f.isOpen) flushFile(f);
        f.isOpen = true;
        f.text = kind == Kind::text;
        f.atEnd = false;
        f.pos = f.end = 0;
        return;
    }
    if (f.isOpen) close(file);
    openSlot(f, mode, kind);
}

int IoPackage::openNamed(std::string_view name, Mode mode, Kind kind) {
    for (int file = lastBoundFile + 1; file <= lastFile; ++file) {
        File& f = slot(file);
        if (f.isOpen) continue;
        f.name = std::string(name);
        f.cut = false;
        openSlot(f, mode, kind);
        return file;
    }
    fail(std::string(name), tooManyFiles);
}

void IoPackage::flushFile(File& f) {
    if (f.pending == 0) return;
    const long written = dos::writeFile(f.handle, f.buffer.data(), f.pending);
    f.pending = 0;  // a failed buffer is dropped, so the failure is reported once
    if (written < 0) fail(f.name, writeFailed);
}

void IoPackage::close(int file) {
    File& f = use(file);
    bool written = true;
    if (f.pending > 0) written = dos::writeFile(f.handle, f.buffer.data(), f.pending) >= 0;
    f.pending = 0;
    f.pos = f.end = 0;
    f.isOpen = false;
    bool closed = true;
    if (!f.standard) {
        closed = dos::closeFile(f.handle);
        f.handle = -1;
    }
    if (!written || !closed) fail(f.name, writeFailed);
}

void IoPackage::remove(int file) {
    if (file < stdInput || file > lastFile) fail(noName_, deleteFailed);
    File& f = slot(file);
    if (f.standard) fail(f.name, deleteFailed);
    if (f.isOpen) close(file);
    if (f.name.empty() || f.cut || !dos::deleteFile(f.name)) fail(f.name, deleteFailed);
}

void IoPackage::flush(int file) { flushFile(use(file)); }

void IoPackage::flushAll() {
    // Every file is flushed; the first failure is reported.
    std::optional<IoError> first;
    for (int file = stdInput; file <= lastFile; ++file) {
        File& f = slot(file);
        if (!f.isOpen || f.pending == 0) continue;
        try {
            flushFile(f);
        } catch (const IoError& e) {
            if (!first) first = e;
        }
    }
    if (first) throw *first;
}

// ---- reading ----

bool IoPackage::refill(File& f) {
    if (!f.canRead) fail(f.name, closedFile);
    if (f.atEnd) return false;
    if (f.pending > 0) flushFile(f);
    if (f.flushesOutput) {
        File& out = slot(stdOutput);
        if (out.isOpen && out.pending > 0) flushFile(out);
    }
    const long n = dos::readSome(f.handle, f.buffer.data(), f.buffer.size());
    if (n < 0) fail(f.name, readFailed);
    f.pos = 0;
    f.end = static_cast<std::size_t>(n);
    if (n == 0) f.atEnd = true;
    return n > 0;
}

// The next character after text translation; false at end of file.
inline bool IoPackage::nextByte(File& f, unsigned char& c) {
    for (;;) {
        if (f.pos == f.end && !refill(f)) return false;
        c = f.buffer[f.pos++];
        if (!f.text) return true;
        if (c == '\r') continue;
        if (c == ctrlZ) {
            f.atEnd = true;
            f.pos = f.end = 0;
            return false;
        }
        return true;
    }
}

int IoPackage::getChar(int file) {
    File& f = use(file);
    unsigned char c;
    return nextByte(f, c) ? c : 0;
}

std::size_t IoPackage::getLine(int file, char* buffer) {
    File& f = use(file);
    std::size_t count = 0;
    unsigned char c;
    while (count < maxLineLength && nextByte(f, c)) {
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[count] = '\0';
    return count;
}

long IoPackage::getInt(int file, int& next) {
    File& f = use(file);
    unsigned char c = 0;
    bool more = nextByte(f, c);
    while (more && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) more = nextByte(f, c);
    bool negative = false;
    if (more && (c == '+' || c == '-')) {
        negative = c == '-';
        more = nextByte(f, c);
    }
    if (!more || c < '0' || c > '9') fail(f.name, invalidInteger);
    // The magnitude of the most negative long.
    constexpr unsigned long limit =
        static_cast<unsigned long>(std::numeric_limits<long>::max()) + 1;
    unsigned long magnitude = 0;
    while (more && c >= '0' && c <= '9') {
        const unsigned digit = c - '0';
        if (magnitude > (limit - digit) / 10) fail(f.name, invalidInteger);
        magnitude = magnitude * 10 + digit;
        more = nextByte(f, c);
    }
    if (!negative && magnitude == limit) fail(f.name, invalidInteger);
    next = more ? c : 0;
    if (negative && magnitude == limit) return std::numeric_limits<long>::min();
    if (negative) return -static_cast<long>(magnitude);
    return static_cast<long>(magnitude);
}

bool IoPackage::endOfFile(int file) {
    File& f = use(file);
    for (;;) {
        if (f.pos == f.end && !refill(f)) return true;
        const unsigned char c = f.buffer[f.pos];
        if (!f.text) return false;
        if (c == '\r') {
            ++f.pos;
            continue;
        }
        if (c == ctrlZ) {
            f.atEnd = true;
            f.pos = f.end = 0;
            return true;
        }
        return false;
    }
}

// ---- writing ----

void IoPackage::startWriting(File& f) {
    if (!f.canWrite) fail(f.name, closedFile);
    if (f.pos < f.end) {
        // Read ahead but not used: the write goes where the reader stands.
        if (dos::seekFile(f.handle, -static_cast<long long>(f.end - f.pos), dos::SeekFrom::current) < 0)
            fail(f.name, seekFailed);
    }
    f.pos = f.end = 0;
}

inline void IoPackage::putByte(File& f, unsigned char c) {
    if (f.pending == f.buffer.size()) flushFile(f);
    f.buffer[f.pending++] = c;
}

void IoPackage::endPut(File& f) {
    if (f.flushEachPut) flushFile(f);
}

void IoPackage::putChar(int file, char c) {
    File& f = use(file);
    startWriting(f);
    if (f.text && c == '\n') putByte(f, '\r');
    putByte(f, static_cast<unsigned char>(c));
    endPut(f);
}

void IoPackage::putString(int file, std::string_view text) {
    File& f = use(file);
    startWriting(f);
    for (char c : text) {
        if (f.text && c == '\n') putByte(f, '\r');
        putByte(f, static_cast<unsigned char>(c));
    }
    endPut(f);
}

void IoPackage::putInt(int file, long value, int width) {
    File& f = use(file);
    startWriting(f);
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const int length = static_cast<int>(result.ptr - digits);
    for (int pad = width - length; pad > 0; --pad) putByte(f, ' ');
    for (const char* p = digits; p != result.ptr; ++p) putByte(f, static_cast<unsigned char>(*p));
    endPut(f);
}

void IoPackage::putWord(int file, std::uint16_t word) {
    File& f = use(file);
    startWriting(f);
    putByte(f, static_cast<unsigned char>(word & 0xFF));
    putByte(f, static_cast<unsigned char>(word >> 8));
    endPut(f);
}

void IoPackage::seek(int file, long long position) {
    File& f = use(file);
    flushFile(f);
    f.pos = f.end = 0;
    f.atEnd = false;
    if (position < 0 || dos::seekFile(f.handle, position, dos::SeekFrom::start) < 0)
        fail(f.name, seekFailed);
}

// ---- running a pass ----

namespace {

int report(const IoError& e) {
    std::cout.flush();
    std::fflush(stdout);
    const std::string line = e.line() + "\n";
    dos::writeFile(2, line.data(), line.size());
    return 1;
}

}  // namespace

int runPass(const std::function<int()>& body) {
    try {
        return body();
    } catch (const IoError& e) {
        return report(e);
    }
}

int runPass(IoPackage& io, const std::function<int()>& body) {
    try {
        const int status = body();
        io.flushAll();
        return status;
    } catch (const IoError& e) {
        return report(e);
    }
}

}  // namespace iopkg
