// The run-time library's routines (see runtime.h).
#include "vm/runtime.h"

#include "platform/dos/files.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace vm {

namespace {

// Carries out the library calls of a running program: text input and output, files, strings,
// conversions, random numbers and the clock. Runtime::call copies the argument words, turns those
// that are addresses into checked views of the machine's memory, and does the work in one switch.
// Success is an empty optional, with a function's value in result; a refused call gives a
// LibraryError. The open-file table, the random state and the stream positions carry over from one
// call to the next.
std::optional<LibraryError> fault(Fault f) { return LibraryError{f, ""}; }

std::optional<LibraryError> ioError(const std::string& name, const char* reason) {
    return LibraryError{Fault::io, "I/O error on file " + (name.empty() ? "(null)" : name) + ": " + reason};
}

// A width is a signedint: at most 32767 (a wider word, which no compiled program passes, is
// taken as that).
void putNumber(std::FILE* out, long long value, std::int32_t width) {
    width = std::min(width, std::int32_t{32767});
    std::string digits = std::to_string(value);
    // The sign counts as a character: -42 in width 6 gets three spaces, and in width 2 the loop
    // does not run, so the number is written whole.
    for (std::int32_t i = static_cast<std::int32_t>(digits.size()); i < width; ++i) std::fputc(' ', out);
    std::fputs(digits.c_str(), out);
}

// The digits of a value in a base, a "-" first when negative.
std::string inBase(long long value, std::int32_t base) {
    static constexpr char digitChars[] = "0123456789ABCDEF";
    // Negating in unsigned arithmetic gives the magnitude even of the lowest long long, whose
    // positive counterpart does not fit the signed type.
    unsigned long long u = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
    std::string s;
    // Digits come out lowest first, so each goes in at the front: 26 in base 16 gives A, then 1,
    // hence 1A. Testing at the end of the loop gives 0 its one digit. The caller must have checked
    // the base as 2 to 16, since the digit table ends there.
    do {
        s.insert(s.begin(), digitChars[u % static_cast<unsigned>(base)]);
        u /= static_cast<unsigned>(base);
    } while (u != 0);
    if (value < 0) s.insert(s.begin(), '-');
    return s;
}

std::int32_t digitOf(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The memory views of the parameter shapes.
struct Text {
    unsigned char* bytes;
    std::int32_t length;
};

}  // namespace

// fclose writes out what is still buffered, so files the program left open are completed here. in_
// and out_ came from the constructor's caller and are not closed.
Runtime::~Runtime() {
    for (OpenFile& f : files_)
        if (f.file) std::fclose(f.file);
}

// Skips a carriage return wherever it stands, not just before a line feed: a, CR, LF, b reads as
// a, LF, b.
int Runtime::readChar(std::FILE* f) {
    int c;
    do c = std::fgetc(f);
    while (c == '\r');
    return c;
}

// Number 1 is files_[0]. The range test must precede the indexing because the number comes from
// the running program. The caller may use file only when no error is returned.
std::optional<LibraryError> Runtime::fileOf(std::int32_t number, OpenFile*& file) {
    if (number < 1 || number > maxOpenFiles) return fault(Fault::range);
    file = &files_[static_cast<std::size_t>(number - 1)];
    if (!file->file) return ioError("", "operation on closed file");
    return std::nullopt;
}

// An address argument is an offset into m, and m.holds must accept it with its byte count before a
// pointer is formed from it. The lambdas text, string and cell do this for the cases below.
// Routines without a value leave result as it was.
std::optional<LibraryError> Runtime::call(LibraryId id, Memory& m, const std::int32_t* argumentWords,
                                          std::int32_t& result) {
    // The argument words lie on the operand stack, inside the memory that the routine writes:
    // they are read once, before anything is written.
    std::array<std::int32_t, maxArgumentWords()> args{};
    std::copy_n(argumentWords, libraryRoutine(id).argumentWords, args.begin());
    // The parameters' views: each checked against the memory before it is used.
    auto text = [&](int word, Text& t) {
        t = {nullptr, args[word + 1]};
        if (!m.holds(args[word], t.length)) return false;
        t.bytes = m.bytes() + args[word];
        return true;
    };
    // A string held in an array ends at its first character 0.
    auto string = [&](int word, Text& t) {
        if (!text(word, t)) return false;
        // The search stays within the array's length, so a full array needs no terminator: A, B,
        // 0, C gives length 2, and A, B, C, D gives 4.
        if (const void* end = std::memchr(t.bytes, 0, static_cast<std::size_t>(t.length)))
            t.length = static_cast<std::int32_t>(static_cast<const unsigned char*>(end) - t.bytes);
        return true;
    };
    // The positions of an array after the n characters written get the character 0.
    auto clearAfter = [](Text& t, std::int32_t n) {
        std::memset(t.bytes + n, 0, static_cast<std::size_t>(t.length - n));
    };
    auto cell = [&](int word, std::int32_t bytes) { return m.holds(args[word], bytes); };
    // The length is a signed word in memory the program can write, so it may be negative or too
    // large; the cases test both ends before indexing with it.
    auto stringLength = [&](std::int32_t at) { return m.load16s(at + stringLengthOffset); };
    std::optional<LibraryError> bad = fault(Fault::address);

    switch (id) {
    case LibraryId::putChar: std::fputc(args[0] & 0xFF, out_); return std::nullopt;
    case LibraryId::newLine: std::fputc('\n', out_); return std::nullopt;
    case LibraryId::getChar: {
        int c = readChar(in_);
        result = c == EOF ? 0 : c;
        return std::nullopt;
    }
    case LibraryId::endOfInput: {
        // Looks one character ahead and puts it back, the one pushback that ungetc guarantees.
        // Input with nothing but carriage returns left counts as ended.
        int c = std::fgetc(in_);
        while (c == '\r') c = std::fgetc(in_);
        if (c != EOF) std::ungetc(c, in_);
        result = c == EOF;
        return std::nullopt;
    }
    case LibraryId::putString: {
        Text t;
        if (!string(0, t)) return bad;
        std::fwrite(t.bytes, 1, static_cast<std::size_t>(t.length), out_);
        return std::nullopt;
    }
    case LibraryId::getLine: {
        Text t;
        if (!text(0, t) || !cell(2, 2)) return bad;
        std::int32_t n = 0;
        // The length test guards the store and not the loop, so a long line is still consumed:
        // ABCDEF into an array of 4 stores ABCD, and the next read starts on the following line.
        for (int c = readChar(in_); c != EOF && c != '\n'; c = readChar(in_))
            if (n < t.length) t.bytes[n++] = static_cast<unsigned char>(c);
        clearAfter(t, n);
        m.store16(args[2], n);
        return std::nullopt;
    }
    case LibraryId::putInt:
    case LibraryId::putLong: putNumber(out_, args[0], args[1]); return std::nullopt;
    case LibraryId::getInt: {
        int c = readChar(in_);
        while (c == ' ' || c == '\t' || c == '\n') c = readChar(in_);
        bool negative = c == '-';
        if (c == '+' || c == '-') c = readChar(in_);
        long long value = 0;
        bool any = false;
        for (; c >= '0' && c <= '9'; c = readChar(in_)) {
            any = true;
            // Growth stops above 32768, so a long number cannot overflow yet stays out of range.
            // The bound must include 32768 itself, or -327680 would stop there and pass as -32768.
            if (value <= 32768) value = value * 10 + (c - '0');
        }
        // The character that ended the number goes back even if the number is then refused: 12x
        // leaves x to be read.
        if (c != EOF) std::ungetc(c, in_);
        if (negative) value = -value;
        if (!any) return ioError("stdinput", "invalid integer input");
        if (value < -32768 || value > 32767) return fault(Fault::range);
        result = static_cast<std::int32_t>(value);
        return std::nullopt;
    }
    case LibraryId::openFile: {
        Text name;
        if (!cell(0, 2) || !string(1, name)) return bad;
        std::string dosName(reinterpret_cast<const char*>(name.bytes), static_cast<std::size_t>(name.length));
        const char* mode = args[3] == 0 ? "rb" : args[3] == 1 ? "wb" : args[3] == 2 ? "r+b" : nullptr;
        if (!mode) return fault(Fault::range);
        OpenFile* slot = nullptr;
        // The first empty slot gives the lowest free number. Finding it before the file is opened
        // means that a full table leaves no handle to close.
        for (OpenFile& f : files_)
            if (!f.file) {
                slot = &f;
                break;
            }
        if (!slot) return ioError(dosName, "too many assigned files");
        // dos::openFile refuses a directory, which DOS cannot open as a file.
        const dos::Access access = args[3] == 0   ? dos::Access::read
                                   : args[3] == 1 ? dos::Access::write
                                                  : dos::Access::readWrite;
        const int handle = dos::openFile(dosName, access);
        if (handle < 0) return ioError(dosName, "unable to open file");
        // On success the stream owns the handle, and fclose closes both; on failure the handle
        // must be closed here. Mode and access come from the same argument because fdopen needs a
        // mode that the handle's access allows.
        slot->file = ::fdopen(handle, mode);
        if (!slot->file) {
            dos::closeFile(handle);
            return ioError(dosName, "unable to open file");
        }
        slot->name = dosName;
        m.store16(args[0], static_cast<std::int32_t>(slot - files_.data()) + 1);
        return std::nullopt;
    }
    case LibraryId::closeFile: {
        OpenFile* f;
        if (auto e = fileOf(args[0], f)) return e;
        // The slot must be reset after fclose: a null file marks it free for openFile, and makes
        // fileOf refuse a second close instead of closing the stream twice.
        std::fclose(f->file);
        *f = OpenFile{};
        return std::nullopt;
    }
    case LibraryId::filePutChar:
    case LibraryId::filePutString:
    case LibraryId::filePutInt: {
        OpenFile* f;
        if (auto e = fileOf(args[0], f)) return e;
        if (id == LibraryId::filePutChar) {
            std::fputc(args[1] & 0xFF, f->file);
        } else if (id == LibraryId::filePutInt) {
            putNumber(f->file, args[1], args[2]);
        } else {
            Text t;
            if (!string(1, t)) return bad;
            std::fwrite(t.bytes, 1, static_cast<std::size_t>(t.length), f->file);
        }
        if (std::ferror(f->file)) return ioError(f->name, "write failed");
        return std::nullopt;
    }
    case LibraryId::fileGetChar:
    case LibraryId::fileEnd: {
        OpenFile* f;
        if (auto e = fileOf(args[0], f)) return e;
        int c = readChar(f->file);
        if (id == LibraryId::fileEnd) {
            if (c != EOF) std::ungetc(c, f->file);
            result = c == EOF;
        } else {
            result = c == EOF ? 0 : c;
        }
        return std::nullopt;
    }
    case LibraryId::clearString:
        if (!cell(0, stringValueBytes)) return bad;
        m.store16(args[0] + stringLengthOffset, 0);
        return std::nullopt;
    case LibraryId::appendChar:
    case LibraryId::appendText: {
        if (!cell(0, stringValueBytes)) return bad;
        Text t{nullptr, 1};
        unsigned char c = static_cast<unsigned char>(args[1] & 0xFF);
        if (id == LibraryId::appendText) {
            if (!string(1, t)) return bad;
        } else {
            t.bytes = &c;
        }
        std::int32_t length = stringLength(args[0]);
        // Subtracting cannot overflow, as length is already known to be 0 to maxString. With 250
        // characters held, a text of 5 fits and one of 6 is refused, leaving the string unchanged.
        if (length < 0 || length > maxString || t.length > maxString - length) return fault(Fault::range);
        // memmove, because the appended text may lie in the same memory and overlap the target.
        std::memmove(m.bytes() + args[0] + stringTextOffset + length, t.bytes, static_cast<std::size_t>(t.length));
        m.store16(args[0] + stringLengthOffset, length + t.length);
        return std::nullopt;
    }
    case LibraryId::copyString:
        if (!cell(0, stringValueBytes) || !cell(1, stringValueBytes)) return bad;
        std::memmove(m.bytes() + args[0], m.bytes() + args[1], stringValueBytes);
        return std::nullopt;
    case LibraryId::compareStrings: {
        if (!cell(0, stringValueBytes) || !cell(1, stringValueBytes)) return bad;
        std::int32_t la = stringLength(args[0]), lb = stringLength(args[1]);
        if (la < 0 || la > maxString || lb < 0 || lb > maxString) return fault(Fault::range);
        const unsigned char* a = m.bytes() + args[0] + stringTextOffset;
        const unsigned char* b = m.bytes() + args[1] + stringTextOffset;
        // Only the common part is compared, and the lengths decide when it is equal: AB against
        // ABC compares 2 bytes and gives -1. memcmp promises no more than a sign, hence the
        // reduction below.
        int c = std::memcmp(a, b, static_cast<std::size_t>(la < lb ? la : lb));
        if (c == 0) c = la < lb ? -1 : la > lb ? 1 : 0;
        result = c < 0 ? -1 : c > 0 ? 1 : 0;
        return std::nullopt;
    }
    case LibraryId::findChar: {
        if (!cell(0, stringValueBytes)) return bad;
        std::int32_t length = stringLength(args[0]);
        if (length < 0 || length > maxString) return fault(Fault::range);
        result = 0;
        for (std::int32_t i = 0; i < length; ++i)
            if (m.bytes()[args[0] + stringTextOffset + i] == (args[1] & 0xFF)) {
                result = i + 1;
                break;
            }
        return std::nullopt;
    }
    case LibraryId::intToText:
    case LibraryId::longToText: {
        Text t;
        if (!text(2, t) || !cell(4, 2)) return bad;
        if (args[1] < 2 || args[1] > 16) return fault(Fault::range);
        std::string digits = inBase(args[0], args[1]);
        // Tested before the array is written, so a refused number leaves it as it was. The sign
        // takes a place: -255 in base 16 is -FF and needs 3.
        if (static_cast<std::int32_t>(digits.size()) > t.length) return fault(Fault::range);
        std::memcpy(t.bytes, digits.data(), digits.size());
        clearAfter(t, static_cast<std::int32_t>(digits.size()));
        m.store16(args[4], static_cast<std::int32_t>(digits.size()));
        return std::nullopt;
    }
    case LibraryId::textToInt: {
        Text t;
        if (!text(0, t) || !cell(4, 2) || !cell(5, 1)) return bad;
        std::int32_t length = args[2], base = args[3];
        if (length < 0 || length > t.length || base < 2 || base > 16) return fault(Fault::range);
        std::int32_t i = 0;
        bool negative = length > 0 && t.bytes[0] == '-';
        if (length > 0 && (t.bytes[0] == '-' || t.bytes[0] == '+')) ++i;
        bool ok = i < length;
        long long value = 0;
        for (; i < length && ok; ++i) {
            std::int32_t d = digitOf(t.bytes[i]);
            ok = d >= 0 && d < base;
            // A bad digit may spoil value, but ok is then false and 0 is stored. Above 65536 the
            // number is outside a signedint with either sign, so further digits can be dropped,
            // which also prevents overflow.
            if (value <= 65536) value = value * base + d;
        }
        if (negative) value = -value;
        ok = ok && value >= -32768 && value <= 32767;
        m.store16(args[4], ok ? static_cast<std::int32_t>(value) : 0);
        m.bytes()[args[5]] = ok;
        return std::nullopt;
    }
    case LibraryId::digitValue: result = digitOf(args[0]); return std::nullopt;
    // Only the low 16 bits of the seed count: 1 and 65537 start the same sequence.
    case LibraryId::seedRandom: random_ = static_cast<std::uint32_t>(args[0]) & 0xFFFF; return std::nullopt;
    case LibraryId::nextRandom:
    case LibraryId::randomBelow:
        if (id == LibraryId::randomBelow && args[0] <= 0) return fault(Fault::range);
        // Both routines advance one shared state, and the unsigned product wraps at 32 bits. From
        // state 1 the new state is 1103527590, whose upper half is 16838; randomBelow(10) would
        // give 8.
        random_ = random_ * 1103515245u + 12345u;
        result = static_cast<std::int32_t>((random_ >> 16) & 0xFFFF);
        if (id == LibraryId::randomBelow) result %= args[0];
        return std::nullopt;
    case LibraryId::readClock: {
        if (!cell(0, timeOfDayBytes)) return bad;
        auto now = std::chrono::system_clock::now();
        std::time_t t = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
        m.store16(args[0], local.tm_hour);
        m.store16(args[0] + 2, local.tm_min);
        m.store16(args[0] + 4, local.tm_sec);
        m.store16(args[0] + 6, static_cast<std::int32_t>(hundredths));
        return std::nullopt;
    }
    case LibraryId::ticks: {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
        // Multiplying before dividing keeps the tenths of 18.2: 3 seconds give 546 / 10 = 54. The
        // count falls back to 0 at local midnight.
        result = static_cast<std::int32_t>(seconds * 182 / 10);
        return std::nullopt;
    }
    case LibraryId::pause:
        if (args[0] > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10LL * args[0]));
        return std::nullopt;
    }
    // Reached only by an id that has no case above; it does nothing and counts as success.
    return std::nullopt;
}

}  // namespace vm
