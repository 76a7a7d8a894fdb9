// The program file's encoder and decoder (layout in program.h).
#include "vm/program.h"

#include "platform/dos/files.h"

#include <algorithm>
#include <sys/stat.h>

namespace vm {

namespace {

// Builds the file in one string: numbers as four bytes, lowest first whatever the host's byte
// order, texts as a length word and then their bytes. Decoder reads by the same two rules, so a
// change here needs its twin there.
class Encoder {
public:
    void reserve(std::size_t bytes) { out_.reserve(bytes); }
    void word(std::int32_t value) {
        // Shifting the unsigned copy keeps negative numbers well defined: -2 goes out as FE FF FF
        // FF.
        auto u = static_cast<std::uint32_t>(value);
        const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                               static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
        out_.append(bytes, 4);
    }
    void text(std::string_view s) {
        word(static_cast<std::int32_t>(s.size()));
        out_.append(s);
    }
    // No length goes before these bytes, so the reader must recognise them by comparison.
    void raw(std::string_view s) { out_.append(s); }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads words and texts; the first failure remembers its byte and every later read fails too.
class Decoder {
public:
    explicit Decoder(std::string_view bytes, std::size_t start) : bytes_(bytes), pos_(start) {}

    bool failed() const { return failed_; }
    std::size_t failedAt() const { return failedAt_; }
    bool atEnd() const { return pos_ == bytes_.size(); }
    std::size_t position() const { return pos_; }

    std::int32_t word() {
        // pos_ never passes the end, because every advance follows a check of what is left;
        // otherwise this unsigned subtraction would wrap and let a read run past the bytes.
        if (failed_ || bytes_.size() - pos_ < 4) return fail();
        std::uint32_t u = 0;
        // Without the step through unsigned char, a byte above 7F could sign-extend and set all
        // the higher bits of u.
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return static_cast<std::int32_t>(u);
    }
    // A count of items each taking at least `minBytes` bytes: never more than the rest holds.
    std::int32_t count(std::size_t minBytes) {
        std::size_t at = pos_;
        std::int32_t n = word();
        if (failed_) return 0;
        // With 100 bytes left and minBytes 20, a count of 5 passes and 6 fails. This bounds the
        // resize calls in decodeProgram by the file's size, so a damaged count cannot ask for
        // gigabytes. The sign is tested first, since a negative n would turn huge in the cast.
        if (n < 0 || static_cast<std::size_t>(n) > (bytes_.size() - pos_) / minBytes) {
            // Steps back so that the damage is reported at the count itself, not at the byte after
            // it.
            pos_ = at;
            return fail();
        }
        return n;
    }
    std::string text() {
        std::int32_t n = count(1);
        if (failed_) return {};
        std::string s(bytes_.substr(pos_, static_cast<std::size_t>(n)));
        pos_ += static_cast<std::size_t>(n);
        return s;
    }
    // Returns 0 so that word and count can pass it on as their result; a failed count thus gives
    // an empty list.
    std::int32_t fail() {
        if (!failed_) {
            failed_ = true;
            failedAt_ = pos_;
        }
        return 0;
    }
    void failAt(std::size_t at) {
        pos_ = at;
        fail();
    }

private:
    std::string_view bytes_;
    std::size_t pos_;
    bool failed_ = false;
    std::size_t failedAt_ = 0;
};

// Gives the position after the launcher line, or 0 when there is none or its newline lies beyond
// index 255. A file without the line is therefore decoded as well.
std::size_t skipLauncherLine(std::string_view bytes) {
    if (bytes.substr(0, 2) != "#!") return 0;
    std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos || end > 255) return 0;
    return end + 1;
}

LoadResult damaged(std::size_t at) { return {{}, "damaged at byte " + std::to_string(at)}; }

}  // namespace

std::string encodeProgram(const Program& p) {
    Encoder e;
    // Room for the code, the line table and the constants, and names of a usual length: one
    // block instead of a growing one.
    const std::size_t entries = p.routines.size() + p.processes.size() + p.initially.size() +
                                p.monitors.size() + p.externals.size() + p.files.size();
    // Only an estimate: a line mark is exactly three words, but 64 bytes per entry is a guess, and
    // longer names just make the string grow.
    e.reserve(256 + p.constants.size() + 4 * p.code.size() + 12 * p.lines.size() + 64 * entries);
    // The fields carry no tags, so decodeProgram must read them in exactly this order; one added
    // on one side only shifts everything after it.
    e.raw(launcherLine);
    e.raw(programMagic);
    e.word(static_cast<std::int32_t>(programFileVersion));
    e.word(p.globalBytes);
    e.text(p.constants);
    e.word(static_cast<std::int32_t>(p.code.size()));
    for (std::int32_t w : p.code) e.word(w);
    e.word(static_cast<std::int32_t>(p.routines.size()));
    for (const Routine& r : p.routines) {
        e.text(r.name);
        e.word(r.entry);
        e.word(r.paramWords);
        e.word(r.localBytes);
        e.word(r.resultWords);
    }
    e.word(static_cast<std::int32_t>(p.processes.size()));
    for (const ProcessEntry& q : p.processes) {
        e.text(q.name);
        e.text(q.module);
        e.word(q.routine);
        e.word(q.memory);
    }
    e.word(static_cast<std::int32_t>(p.initially.size()));
    for (std::int32_t r : p.initially) e.word(r);
    for (const auto* names : {&p.monitors, &p.externals, &p.files}) {
        e.word(static_cast<std::int32_t>(names->size()));
        for (const std::string& n : *names) e.text(n);
    }
    e.word(static_cast<std::int32_t>(p.lines.size()));
    for (const LineMark& m : p.lines) {
        e.word(m.position);
        e.word(m.file);
        e.word(m.line);
    }
    return e.take();
}

LoadResult decodeProgram(std::string_view bytes) {
    std::size_t start = skipLauncherLine(bytes);
    if (bytes.substr(start, programMagic.size()) != programMagic)
        return {{}, "not a Halvern program file"};
    Decoder d(bytes, start + programMagic.size());
    auto version = static_cast<std::uint32_t>(d.word());
    if (d.failed()) return damaged(d.failedAt());
    // Tested before any other field is read, since the layout of the rest depends on it.
    if (version != programFileVersion)
        return {{}, "made for another version of the machine (version " + std::to_string(version) +
                        ")"};

    // The reads below need no test of their own: after a failure each word is 0, each text and
    // list empty, and the one check at the end reports the first bad byte.
    Program p;
    std::size_t at = d.position();
    p.globalBytes = d.word();
    // Only this number has its range checked here. Entries, routine indexes and the like are taken
    // as they stand, which is why Machine demands verifyProgram first.
    if (!d.failed() && p.globalBytes < 0) d.failAt(at);
    p.constants = d.text();
    p.code.resize(static_cast<std::size_t>(d.count(4)));
    for (std::int32_t& w : p.code) w = d.word();
    // The smallest routine takes 20 bytes: the length word of an empty name and four numbers. A
    // new field must raise this figure.
    p.routines.resize(static_cast<std::size_t>(d.count(20)));
    for (Routine& r : p.routines) {
        r.name = d.text();
        r.entry = d.word();
        r.paramWords = d.word();
        r.localBytes = d.word();
        r.resultWords = d.word();
    }
    // Two length words and two numbers make 16 bytes at least.
    p.processes.resize(static_cast<std::size_t>(d.count(16)));
    for (ProcessEntry& q : p.processes) {
        q.name = d.text();
        q.module = d.text();
        q.routine = d.word();
        q.memory = d.word();
    }
    p.initially.resize(static_cast<std::size_t>(d.count(4)));
    for (std::int32_t& r : p.initially) r = d.word();
    for (auto* names : {&p.monitors, &p.externals, &p.files}) {
        names->resize(static_cast<std::size_t>(d.count(4)));
        for (std::string& n : *names) n = d.text();
    }
    p.lines.resize(static_cast<std::size_t>(d.count(12)));
    for (LineMark& m : p.lines) {
        m.position = d.word();
        m.file = d.word();
        m.line = d.word();
    }
    if (d.failed()) return damaged(d.failedAt());
    // Bytes left over are damage too, reported at the first of them.
    if (!d.atEnd()) return damaged(d.position());
    return {std::move(p), ""};
}

bool writeProgramFile(const std::string& path, const Program& program) {
    const std::string bytes = encodeProgram(program);
    // Never through a link: the program is often a work file in a directory others share.
    const int handle = dos::createWithoutLinks(path);
    if (handle < 0) return false;
    // A short write counts as a failure.
    bool written = dos::writeFile(handle, bytes.data(), bytes.size()) ==
                   static_cast<long>(bytes.size());
    // Executable for whoever may read it: the launcher line then starts it.
    struct stat st {};
    if (written && ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode))
        written = ::fchmod(handle, (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) == 0;
    // The close comes first in the condition so that it happens even after a failed write.
    return dos::closeFile(handle) && written;
}

LoadResult readProgramFile(std::string_view dosName) {
    const int handle = dos::openFile(dosName, dos::Access::read);
    if (handle < 0) return {{}, "cannot be read"};
    std::string bytes;
    long got = 0;
    do {
        const std::size_t had = bytes.size();
        bytes.resize(had + 65536);
        got = dos::readFile(handle, bytes.data() + had, 65536);
        // Cuts the block back to what arrived; an error, reported as a negative number, adds
        // nothing.
        bytes.resize(had + static_cast<std::size_t>(got < 0 ? 0 : got));
    } while (got == 65536);
    dos::closeFile(handle);
    if (got < 0) return {{}, "cannot be read"};
    return decodeProgram(bytes);
}

LineMark lineAt(const Program& program, std::int32_t position) {
    // Needs the marks sorted by position. With marks at 0, 10 and 25, position 12 finds 25, and
    // the mark before it, 10, covers the instruction.
    auto it = std::upper_bound(program.lines.begin(), program.lines.end(), position,
                               [](std::int32_t pos, const LineMark& m) { return pos < m.position; });
    if (it == program.lines.begin()) return {position, -1, 0};
    return *(it - 1);
}

}  // namespace vm
