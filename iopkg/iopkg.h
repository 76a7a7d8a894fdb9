// The I/O package of the pass programs: numbered, buffered files over the DOS file layer.
//   -2 "stdinput", -1 "stdoutput", 0 "stderror"; 1..9 bound to command-line arguments 1..9
//   (at most 63 characters each; a missing argument leaves the name empty); a file opened by
//   name gets a free number from 10 up to lastFile.
// A file opened for reading (or reading and writing) must be a regular file or the null device;
// anything else, a named pipe among them, is "unable to open file", and no open ever waits for
// a pipe's other end.
// Standard files are open from the start, as text files. A bound name longer than 63
// characters is kept cut to 63 and cannot be opened ("unable to open file"), so that a cut name
// never reaches another file. Reading a file opened only for writing, or writing one opened only
// for reading, is an "operation on closed file". Failures of the host's reads, writes and seeks
// are reported as "read failed", "write failed" and "seek failed".
// Standard output is flushed before standard input is read and before a failure is reported;
// standard error, and standard output on a terminal, are flushed after every put.
// Text files drop carriage returns and end at Ctrl-Z (26) when read, and get a carriage return
// before each line feed when written; binary files are untranslated both ways.
// getChar, endOfFile, putChar, putPlain and putWord are inline while the byte is in the buffer and
// needs no translation; everything else takes the out-of-line paths.
// Every failure throws IoError carrying the one line the program writes to standard error
// ("** I/O error on file NAME: REASON"); runPass turns it into that line and exit status 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "iopkg/createdfiles.h"

namespace iopkg {

constexpr int stdInput = -2;
constexpr int stdOutput = -1;
constexpr int stdError = 0;
constexpr int lastBoundFile = 9;
constexpr int lastFile = 29;  // files 10..29: at most 20 opened by name at once
constexpr std::size_t maxArgumentLength = 63;
constexpr std::size_t maxLineLength = 127;  // characters of one getLine, line end included

enum class Mode { read, write, readWrite };  // write creates or empties the file
enum class Kind { text, binary };

class IoError : public std::exception {
public:
    IoError(std::string fileName, std::string reason);
    const char* what() const noexcept override { return line_.c_str(); }
    const std::string& line() const { return line_; }  // without the line end

private:
    std::string line_;
};

class IoPackage {
public:
    IoPackage();
    ~IoPackage();  // flushes and closes whatever is open; reports nothing
    IoPackage(const IoPackage&) = delete;
    IoPackage& operator=(const IoPackage&) = delete;

    // Names files 1..9 after argv[1..9].
    void bindArguments(int argc, const char* const* argv);
    const std::string& name(int file) const;

    // A bound file by number (a closed named one is reopened under its name); a standard file
    // is attached again to its host handle with the given kind, its mode being fixed.
    void open(int file, Mode mode, Kind kind = Kind::text);
    // Opens bound file `file` (1..9) for writing like open(file, Mode::write, kind), except that
    // the file of that name is replaced only when `file` is closed: until then the new contents
    // are a temporary file beside it (beside its target, for a symbolic link), which then takes
    // the old file's place and permissions. Where there is no file to replace but a device, it
    // is written in place. A file this package has read since the names were bound, or reads
    // while the output is open, is never replaced: that is "unable to open file" for the
    // output, and the file stays as it was. Neither is a file the user may not write. An output
    // not closed when the package ends, by a failure say, leaves the old file as it was.
    void openReplacing(int file, Kind kind = Kind::text);
    // The temporary files of the outputs now open, for a signal handler to remove.
    const CreatedFiles& temporaries() const { return temporaries_; }
    int openNamed(std::string_view name, Mode mode, Kind kind = Kind::text);
    void close(int file);
    void remove(int file);  // delete the (closed) file's name; "delete failed"
    void flush(int file);
    void flushAll();

    int getChar(int file) {  // next character, 0 at end of file
        File* f = fast(file);
        if (f != nullptr && f->pos < f->clean) return f->buffer[f->pos++];
        return getCharSlow(file);
    }
    // Reads up to and including the line end, at most maxLineLength characters; returns the
    // count stored in `buffer` (NUL-terminated, capacity maxLineLength + 1); 0 at end of file.
    std::size_t getLine(int file, char* buffer);
    // Skips blanks, tabs and line ends, reads an optional sign and decimal digits; `next` gets
    // the character after the digits (0 at end of file). No digit: "invalid integer input".
    long getInt(int file, int& next);
    // Reads up to `capacity` characters after translation into `buffer` (not terminated) and
    // returns the count; 0 only at end of file (or for a capacity of 0). Stops early rather
    // than read the host file again once it has something: what the buffer held, or what one
    // read brought.
    std::size_t getBlock(int file, char* buffer, std::size_t capacity);
    bool endOfFile(int file) {
        File* f = fast(file);
        if (f != nullptr && f->pos < f->clean) return false;
        return endOfFileSlow(file);
    }

    void putChar(int file, char c) {
        File* f = fast(file);
        if (f != nullptr && f->pending < f->room && c != '\n') {
            f->buffer[f->pending++] = static_cast<unsigned char>(c);
            return;
        }
        putCharSlow(file, c);
    }
    void putString(int file, std::string_view text);
    // Puts text that the caller knows to hold no line feed, without looking for one (in a text
    // file a line feed in it would go out without its carriage return).
    void putPlain(int file, std::string_view text) {
        File* f = fast(file);
        if (f != nullptr && f->pending + text.size() <= f->room) {
            std::memcpy(f->buffer.get() + f->pending, text.data(), text.size());
            f->pending += text.size();
            return;
        }
        putString(file, text);
    }
    void putInt(int file, long value, int width);  // right-aligned in `width`
    void putWord(int file, std::uint16_t word) {   // low byte first, never translated
        File* f = fast(file);
        if (f != nullptr && f->pending + 2 <= f->room) {
            f->buffer[f->pending++] = static_cast<unsigned char>(word & 0xFF);
            f->buffer[f->pending++] = static_cast<unsigned char>(word >> 8);
            return;
        }
        putWordSlow(file, word);
    }
    void seek(int file, long long position);  // from the start of the file

private:
    static constexpr int fileCount = lastFile - stdInput + 1;

    // One numbered file. Its buffer is used in one direction at a time: unread input is
    // buffer[pos, end), output not yet written is buffer[0, pending); at most one is non-empty.
    // The inline paths rest on two invariants, kept by every state change:
    //   pos < clean only while the file is open for reading and [pos, clean) holds bytes that
    //     read as they are: clean is the first carriage return in [pos, stop), else stop;
    //   pending < room only while the file is open for writing, nothing read ahead is left
    //     (pos == end) and nothing forces a flush after each put.
    struct File {
        std::unique_ptr<unsigned char[]> buffer;
        std::size_t pos = 0;
        std::size_t clean = 0;
        std::size_t end = 0;
        std::size_t pending = 0;
        std::size_t room = 0;
        std::size_t stop = 0;  // text: the buffer's first Ctrl-Z, or end; binary: end
        std::string name;
        int handle = -1;
        bool isOpen = false;
        bool standard = false;  // the host handle stays open when the file is closed
        bool canRead = false;
        bool canWrite = false;
        bool text = true;
        bool cut = false;    // a bound name longer than maxArgumentLength
        bool atEnd = false;  // end of file or Ctrl-Z seen
        bool flushEachPut = false;
        bool flushesOutput = false;  // standard input: standard output is flushed before reading
        // An output of openReplacing: its host path, and the host path it replaces at close.
        std::string temporary;
        std::string target;
        // Bound files: the regular file the name reached when it was bound, and whether a file
        // opened for reading since was that file.
        bool identified = false;
        bool readByRun = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };

    // The file for an inline path, or nullptr for a number outside -2..lastFile.
    File* fast(int file) {
        const unsigned index = static_cast<unsigned>(file) - static_cast<unsigned>(stdInput);
        return index < static_cast<unsigned>(fileCount) ? &files_[index] : nullptr;
    }
    File& use(int file);
    File& slot(int file);
    void openSlot(File& f, Mode mode, Kind kind);
    void attach(File& f, int handle, Mode mode, Kind kind);
    void identify(File& f);
    void noteRead(int handle);
    void flushFile(File& f);
    void dropInput(File& f);
    bool refill(File& f);
    void findCarriageReturn(File& f);
    bool reachClean(File& f, bool mayRefill);
    bool nextByte(File& f, unsigned char& c);
    int getCharSlow(int file);
    bool endOfFileSlow(int file);
    void startWriting(File& f);
    void putBytes(File& f, const char* bytes, std::size_t count);
    void putFill(File& f, unsigned char c, std::size_t count);
    void endPut(File& f);
    void putCharSlow(int file, char c);
    void putWordSlow(int file, std::uint16_t word);
    [[noreturn]] void fail(const std::string& name, const char* reason);
    std::unique_ptr<File[]> files_;
    std::string noName_;
    CreatedFiles temporaries_{lastBoundFile};
};

// Runs a pass program's body: IoError becomes its line on standard error and status 1.
int runPass(const std::function<int()>& body);
// The same, and then flushes every file of `io`, so that a failure of the last writes is
// reported too.
int runPass(IoPackage& io, const std::function<int()>& body);

}  // namespace iopkg
