// The numbered, buffered files of the pass programs.
// Reading hands out runs of the buffer: in a text file the first Ctrl-Z of a buffer and each
// carriage return are found with memchr, and the bytes between them are copied as they are.
// Writing copies runs too. Line feeds (the end of a getLine, the carriage return a text write
// adds) are found eight bytes at a time during the copy.
#include "iopkg/iopkg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>

#include "platform/dos/files.h"
#include "platform/dos/names.h"

namespace iopkg {

namespace {

constexpr std::size_t bufferSize = 64 * 1024;
constexpr unsigned char ctrlZ = 26;

// Line feeds are found eight bytes at a time while the bytes are copied: one pass and no call
// per line. The first set high bit of lineFeedMask marks the first line feed of the word (bytes
// after it may be marked falsely), so the scan needs the first byte in memory to be the low one.
constexpr bool wordScan = std::endian::native == std::endian::little;
constexpr std::uint64_t ones = 0x0101010101010101u;

inline std::uint64_t lineFeedMask(std::uint64_t word) {
    const std::uint64_t x = word ^ (ones * '\n');
    return (x - ones) & ~x & (ones * 0x80);
}

// What a pass reads is a regular file or the null device: a device or pipe could hand out
// bytes without end (a scanner would report on them for ever) or none at all.
bool readable(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0) return false;
    if (S_ISREG(status.st_mode)) return true;
    struct stat null {};
    return S_ISCHR(status.st_mode) && ::stat(dos::hostPath("nul").c_str(), &null) == 0 &&
           status.st_rdev == null.st_rdev;
}

constexpr const char* invalidInteger = "invalid integer input";
constexpr const char* unableToOpen = "unable to open file";
constexpr const char* closedFile = "operation on closed file";
constexpr const char* tooManyFiles = "too many assigned files";
constexpr const char* deleteFailed = "delete failed";
constexpr const char* readFailed = "read failed";
constexpr const char* writeFailed = "write failed";
constexpr const char* seekFailed = "seek failed";

}  // namespace

IoError::IoError(std::string fileName, std::string reason)
    : line_("** I/O error on file " + (fileName.empty() ? std::string("(null)") : fileName) + ": " +
            reason) {}

IoPackage::IoPackage() : files_(std::make_unique<File[]>(fileCount)) {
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
        f.buffer = std::make_unique_for_overwrite<unsigned char[]>(bufferSize);
    }
}

IoPackage::~IoPackage() {
    for (int i = 0; i < fileCount; ++i) {
        File& f = files_[i];
        if (!f.isOpen) continue;
        if (!f.temporary.empty()) {  // an output never closed replaces nothing
            dos::closeFile(f.handle);
            ::unlink(f.temporary.c_str());
            temporaries_.drop(f.temporary);
            continue;
        }
        if (f.pending > 0) dos::writeFile(f.handle, f.buffer.get(), f.pending);
        if (!f.standard) dos::closeFile(f.handle);
    }
}

IoPackage::File& IoPackage::slot(int file) { return files_[file - stdInput]; }

void IoPackage::fail(const std::string& name, const char* reason) {
    // What was written stays written, and comes before the failure line.
    for (int file : {stdOutput, stdError}) {
        File& f = slot(file);
        if (f.isOpen && f.pending > 0) {
            dos::writeFile(f.handle, f.buffer.get(), f.pending);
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
        identify(f);
    }
}

void IoPackage::identify(File& f) {
    struct stat status {};
    f.identified = !f.name.empty() && !f.cut &&
                   ::stat(dos::hostPath(f.name).c_str(), &status) == 0 &&
                   S_ISREG(status.st_mode);
    f.readByRun = false;
    f.device = f.identified ? status.st_dev : 0;
    f.inode = f.identified ? status.st_ino : 0;
}

// A file opened for reading marks the bound names that reach it; one of them open as an output
// to be replaced is refused, since replacing it would destroy what is being read.
void IoPackage::noteRead(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0) return;
    for (int file = 1; file <= lastBoundFile; ++file) {
        File& bound = slot(file);
        if (!bound.identified || bound.device != status.st_dev || bound.inode != status.st_ino)
            continue;
        bound.readByRun = true;
        if (bound.isOpen && !bound.temporary.empty()) {
            dos::closeFile(handle);
            fail(bound.name, unableToOpen);
        }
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
    const int handle = dos::openWithoutWaiting(f.name, access);
    if (handle < 0) fail(f.name, unableToOpen);
    if (mode != Mode::write) {
        if (!readable(handle)) {
            dos::closeFile(handle);
            fail(f.name, unableToOpen);
        }
        noteRead(handle);
    }
    attach(f, handle, mode, kind);
}

void IoPackage::attach(File& f, int handle, Mode mode, Kind kind) {
    f.handle = handle;
    f.isOpen = true;
    f.canRead = mode != Mode::write;
    f.canWrite = mode != Mode::read;
    f.text = kind == Kind::text;
    f.atEnd = false;
    f.flushEachPut = false;
    dropInput(f);
    f.pending = f.room = 0;
    if (!f.buffer) f.buffer = std::make_unique_for_overwrite<unsigned char[]>(bufferSize);
}

void IoPackage::open(int file, Mode mode, Kind kind) {
    if (file < stdInput || file > lastFile) fail(noName_, unableToOpen);
    File& f = slot(file);
    if (f.standard) {
        if (f.isOpen) flushFile(f);
        f.isOpen = true;
        f.text = kind == Kind::text;
        f.atEnd = false;
        dropInput(f);
        f.room = 0;
        return;
    }
    if (f.isOpen) close(file);
    openSlot(f, mode, kind);
}

void IoPackage::openReplacing(int file, Kind kind) {
    if (file < 1 || file > lastBoundFile) fail(noName_, unableToOpen);
    File& f = slot(file);
    if (f.isOpen) close(file);
    if (f.name.empty() || f.cut || f.readByRun) fail(f.name, unableToOpen);
    std::string target = dos::hostPath(f.name);
    struct stat status {};
    if (::lstat(target.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target.c_str(), resolved) != nullptr) target = resolved;
    }
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if ((exists && !S_ISREG(status.st_mode)) || (!exists && ::lstat(target.c_str(), &status) == 0)) {
        // A device, or a link to a file still to be made: written where it is.
        openSlot(f, Mode::write, kind);
        return;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) fail(f.name, unableToOpen);
    const std::size_t slash = target.rfind('/');
    std::string temporary = slash == std::string::npos
                                ? "." + target + ".XXXXXX"
                                : target.substr(0, slash + 1) + "." + target.substr(slash + 1) +
                                      ".XXXXXX";
    int handle;
    {
        HoldSignals hold;  // the temporary file is recorded before a signal can end the run
        handle = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (handle >= 0 && !temporaries_.add(temporary, CreatedFiles::Kind::file)) {
            dos::closeFile(handle);
            ::unlink(temporary.c_str());
            fail(f.name, tooManyFiles);
        }
    }
    if (handle < 0) fail(f.name, unableToOpen);
    mode_t permissions = status.st_mode & 07777;
    if (!exists) {
        permissions = ::umask(0);
        ::umask(permissions);
        permissions = 0666 & ~permissions;
    }
    if (::fchmod(handle, permissions) != 0) {
        dos::closeFile(handle);
        ::unlink(temporary.c_str());
        temporaries_.drop(temporary);
        fail(f.name, unableToOpen);
    }
    f.temporary = std::move(temporary);
    f.target = std::move(target);
    attach(f, handle, Mode::write, kind);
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
    const long written = dos::writeFile(f.handle, f.buffer.get(), f.pending);
    f.pending = 0;  // a failed buffer is dropped, so the failure is reported once
    if (written < 0) fail(f.name, writeFailed);
}

void IoPackage::close(int file) {
    File& f = use(file);
    bool written = true;
    if (f.pending > 0) written = dos::writeFile(f.handle, f.buffer.get(), f.pending) >= 0;
    f.pending = f.room = 0;
    dropInput(f);
    f.isOpen = false;
    bool closed = true;
    if (!f.standard) {
        closed = dos::closeFile(f.handle);
        f.handle = -1;
    }
    if (!f.temporary.empty()) {
        // An output of openReplacing takes the old file's place now, or leaves it as it was.
        const std::string temporary = std::move(f.temporary);
        f.temporary.clear();
        const bool placed =
            written && closed && ::rename(temporary.c_str(), f.target.c_str()) == 0;
        if (!placed) ::unlink(temporary.c_str());
        temporaries_.drop(temporary);
        if (placed) identify(f);
        if (!placed) fail(f.name, writeFailed);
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

void IoPackage::dropInput(File& f) { f.pos = f.clean = f.stop = f.end = 0; }

// clean: the first carriage return in [pos, stop), else stop.
inline void IoPackage::findCarriageReturn(File& f) {
    const unsigned char* from = f.buffer.get() + f.pos;
    const void* cr = std::memchr(from, '\r', f.stop - f.pos);
    f.clean = cr != nullptr
                  ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - f.buffer.get())
                  : f.stop;
}

bool IoPackage::refill(File& f) {
    if (!f.canRead) fail(f.name, closedFile);
    if (f.atEnd) return false;
    if (f.pending > 0) flushFile(f);
    f.room = 0;
    if (f.flushesOutput) {
        File& out = slot(stdOutput);
        if (out.isOpen && out.pending > 0) flushFile(out);
    }
    const long n = dos::readSome(f.handle, f.buffer.get(), bufferSize);
    if (n < 0) fail(f.name, readFailed);
    f.pos = 0;
    f.end = static_cast<std::size_t>(n);
    if (n == 0) f.atEnd = true;
    if (f.text) {
        const void* z = std::memchr(f.buffer.get(), ctrlZ, f.end);
        f.stop =
            z != nullptr
                ? static_cast<std::size_t>(static_cast<const unsigned char*>(z) - f.buffer.get())
                : f.end;
        findCarriageReturn(f);
    } else {
        f.stop = f.clean = f.end;
    }
    return n > 0;
}

// The one place where reading meets what is not a plain byte: with the clean run used up
// (pos == clean), an empty buffer is refilled (when `mayRefill`), a Ctrl-Z ends the file and a
// carriage return is stepped over. True once bytes that read as they are wait at pos; false at
// the end of the file, or at an empty buffer that may not be refilled.
inline bool IoPackage::reachClean(File& f, bool mayRefill) {
    for (;;) {
        if (f.pos < f.clean) return true;
        if (f.pos == f.end) {
            if (!mayRefill || !refill(f)) return false;
        } else if (f.pos == f.stop) {  // Ctrl-Z
            f.atEnd = true;
            dropInput(f);
            return false;
        } else {  // a carriage return
            ++f.pos;
            findCarriageReturn(f);
        }
    }
}

// The next character after text translation; false at end of file.
inline bool IoPackage::nextByte(File& f, unsigned char& c) {
    if (!reachClean(f, true)) return false;
    c = f.buffer[f.pos++];
    return true;
}

int IoPackage::getCharSlow(int file) {
    File& f = use(file);
    unsigned char c;
    return nextByte(f, c) ? c : 0;
}

std::size_t IoPackage::getLine(int file, char* buffer) {
    File& f = use(file);
    std::size_t count = 0;
    while (count < maxLineLength) {
        if (f.pos < f.clean) {
            // A run that reads as it is: whole words, then the last few bytes one by one.
            const unsigned char* const run = f.buffer.get() + f.pos;
            const std::size_t take = std::min(f.clean - f.pos, maxLineLength - count);
            std::size_t i = 0;
            std::size_t taken = 0;  // up to the line feed, once one is found
            if constexpr (wordScan) {
                for (; i + 8 <= take; i += 8) {
                    std::uint64_t word;
                    std::memcpy(&word, run + i, 8);
                    std::memcpy(buffer + count + i, &word, 8);
                    if (const std::uint64_t mask = lineFeedMask(word)) {
                        taken = i + static_cast<std::size_t>(std::countr_zero(mask)) / 8 + 1;
                        break;
                    }
                }
            }
            for (; taken == 0 && i < take; ++i) {
                buffer[count + i] = static_cast<char>(run[i]);
                if (run[i] == '\n') taken = i + 1;
            }
            const bool lineEnded = taken != 0;
            if (!lineEnded) taken = take;
            count += taken;
            f.pos += taken;
            if (lineEnded) break;
            continue;
        }
        unsigned char c;
        if (!nextByte(f, c)) break;
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[count] = '\0';
    return count;
}

std::size_t IoPackage::getBlock(int file, char* buffer, std::size_t capacity) {
    File& f = use(file);
    std::size_t count = 0;
    // What the buffer held is taken; the host file is read again only for a first byte.
    while (count < capacity && reachClean(f, count == 0)) {
        const std::size_t n = std::min(f.clean - f.pos, capacity - count);
        std::memcpy(buffer + count, f.buffer.get() + f.pos, n);
        count += n;
        f.pos += n;
    }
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

bool IoPackage::endOfFileSlow(int file) { return !reachClean(use(file), true); }

// ---- writing ----

void IoPackage::startWriting(File& f) {
    if (!f.canWrite) fail(f.name, closedFile);
    if (f.pos < f.end) {
        // Read ahead but not used: the write goes where the reader stands.
        if (dos::seekFile(f.handle, -static_cast<long long>(f.end - f.pos),
                          dos::SeekFrom::current) < 0)
            fail(f.name, seekFailed);
    }
    dropInput(f);
    f.room = f.flushEachPut ? 0 : bufferSize;
}

// Untranslated bytes into the buffer, flushing it whenever it is full.
void IoPackage::putBytes(File& f, const char* bytes, std::size_t count) {
    while (count > 0) {
        if (f.pending == bufferSize) flushFile(f);
        const std::size_t n = std::min(count, bufferSize - f.pending);
        std::memcpy(f.buffer.get() + f.pending, bytes, n);
        f.pending += n;
        bytes += n;
        count -= n;
    }
}

void IoPackage::putFill(File& f, unsigned char c, std::size_t count) {
    while (count > 0) {
        if (f.pending == bufferSize) flushFile(f);
        const std::size_t n = std::min(count, bufferSize - f.pending);
        std::memset(f.buffer.get() + f.pending, c, n);
        f.pending += n;
        count -= n;
    }
}

void IoPackage::endPut(File& f) {
    if (f.flushEachPut) flushFile(f);
}

void IoPackage::putCharSlow(int file, char c) {
    File& f = use(file);
    startWriting(f);
    if (f.text && c == '\n')
        putBytes(f, "\r\n", 2);
    else
        putBytes(f, &c, 1);
    endPut(f);
}

void IoPackage::putString(int file, std::string_view text) {
    File& f = use(file);
    if (f.room == 0) startWriting(f);
    const char* p = text.data();
    const char* const end = p + text.size();
    if (f.text && wordScan && bufferSize - f.pending >= 2 * text.size()) {
        // Room for the worst case, every byte a line feed: no flush can fall inside.
        unsigned char* out = f.buffer.get() + f.pending;
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t mask = lineFeedMask(word);
            if (mask == 0) {
                std::memcpy(out, &word, 8);
                out += 8;
                p += 8;
                continue;
            }
            const int before = std::countr_zero(mask) / 8;
            std::memcpy(out, &word, 8);  // the bytes after the line feed are written again
            out[before] = '\r';
            out[before + 1] = '\n';
            out += before + 2;
            p += before + 1;
        }
        for (; p != end; ++p) {
            if (*p == '\n') *out++ = '\r';
            *out++ = static_cast<unsigned char>(*p);
        }
        f.pending = static_cast<std::size_t>(out - f.buffer.get());
        endPut(f);
        return;
    }
    if (f.text) {
        while (const void* lineFeed =
                   p != end ? std::memchr(p, '\n', static_cast<std::size_t>(end - p)) : nullptr) {
            const char* const at = static_cast<const char*>(lineFeed);
            putBytes(f, p, static_cast<std::size_t>(at - p));
            putBytes(f, "\r\n", 2);
            p = at + 1;
        }
    }
    putBytes(f, p, static_cast<std::size_t>(end - p));
    endPut(f);
}

void IoPackage::putInt(int file, long value, int width) {
    File& f = use(file);
    if (f.room == 0) startWriting(f);
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const int length = static_cast<int>(result.ptr - digits);
    if (width > length) putFill(f, ' ', static_cast<std::size_t>(width - length));
    putBytes(f, digits, static_cast<std::size_t>(length));
    endPut(f);
}

void IoPackage::putWordSlow(int file, std::uint16_t word) {
    File& f = use(file);
    startWriting(f);
    const char bytes[2] = {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
    putBytes(f, bytes, 2);
    endPut(f);
}

void IoPackage::seek(int file, long long position) {
    File& f = use(file);
    flushFile(f);
    dropInput(f);
    f.room = 0;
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
