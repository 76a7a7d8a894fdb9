// Writing and reading the checked-program file. The visit functions list each node's fields
// once, in file order; the Writer and the Reader are the two visitors that walk them.
#include "semantic/checkedfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <type_traits>

#include "platform/dos/largepages.h"

namespace semantic {
namespace {

// Turns a checked program into a compact byte string or file and back again. One set of visit
// functions fixes the order of the fields. The Writer walks them over a const program and emits
// variable-length numbers and length-prefixed texts and tables; the Reader walks the same
// functions and fills an empty program. A six-byte header of magic and version comes before the
// tree and is tested before any of it is decoded. After reading, the references are checked
// against the finished tables, and damage found on the way is thrown as CheckedFileError with a
// byte offset.
constexpr char magic[4] = {'H', 'V', 'C', 'K'};

// Writes into one buffer through a cursor; a number takes one byte in the common case. With a
// file, the buffer is a fixed window that is written out whenever it fills, so that the file's
// bytes are never all held at once.
class Writer {
public:
    // The minimum of 64 bytes keeps the window larger than the longest number, so flushing an
    // almost full window makes enough room for one.
    explicit Writer(std::size_t size, std::FILE* file = nullptr) : file_(file) {
        bytes_.resize(std::max<std::size_t>(size, 64));
        out_ = bytes_.data();
        end_ = out_ + bytes_.size();
    }

    // Seven bits to a byte, lowest group first, with the top bit set on all but the last byte. For
    // 300 the loop writes 0xAC (44 with the top bit) and leaves 2, which follows as 0x02.
    void unsignedNumber(std::uint64_t v) {
        // A 64-bit value needs at most ten groups of seven bits, so this one test covers the
        // unchecked stores below.
        if (end_ - out_ < 10) room(10);
        if (v < 0x80) {
            *out_++ = static_cast<char>(v);
            return;
        }
        do {
            *out_++ = static_cast<char>((v & 0x7F) | 0x80);
            v >>= 7;
        } while (v >= 0x80);
        *out_++ = static_cast<char>(v);
    }
    void raw(const char* data, std::size_t n) {
        if (static_cast<std::size_t>(end_ - out_) < n) {
            // A block larger than the whole window would not fit even after a flush. The window is
            // written first so that the file's bytes stay in order, then the block goes out
            // directly.
            if (file_ != nullptr && n > bytes_.size()) {
                flush();
                put(data, n);
                return;
            }
            room(n);
        }
        std::memcpy(out_, data, n);
        out_ += n;
    }
    // The order of the branches matters: bool is also an integral type, and whatever reaches the
    // last branch is taken to be a vector, written as its element count followed by its elements.
    template <class T>
    void operator()(const T& v) {
        if constexpr (std::is_same_v<T, std::string>) {
            unsignedNumber(v.size());
            raw(v.data(), v.size());
        } else if constexpr (std::is_same_v<T, bool>) {
            unsignedNumber(v ? 1 : 0);
        } else if constexpr (std::is_enum_v<T>) {
            unsignedNumber(static_cast<std::uint64_t>(v));
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            const auto s = static_cast<std::int64_t>(v);
            // Moves the sign to the lowest bit so that small negative numbers stay short: 0, -1,
            // 1, -2 become 0, 1, 2, 3. The common reference none (-1) thus takes one byte instead
            // of ten.
            unsignedNumber((static_cast<std::uint64_t>(s) << 1) ^ static_cast<std::uint64_t>(s >> 63));
        } else if constexpr (std::is_integral_v<T>) {
            unsignedNumber(v);
        } else {
            unsignedNumber(v.size());
            for (const auto& e : v) element(e);
        }
    }
    // Defined after visitElement, because the two call each other for nested vectors.
    template <class T>
    void element(const T& e);

    // Without a file: all that was written.
    std::string take() {
        // Cuts off the unused tail of the buffer. out_ and end_ are not reset, so the Writer must
        // not be used after this.
        bytes_.resize(static_cast<std::size_t>(out_ - bytes_.data()));
        return std::move(bytes_);
    }
    // With a file: writes out the rest; false when a write failed.
    bool finish() {
        flush();
        return ok_;
    }

private:
    // Makes room for n more bytes (n at most the window's size with a file). Kept out of line so
    // that the numbers' path stays a few instructions.
    [[gnu::noinline]] void room(std::size_t n) {
        if (file_ != nullptr) {
            flush();
            return;
        }
        // Resizing may move the buffer, so the cursor is kept as an offset and both pointers are
        // set again. Doubling keeps the number of copies low, and the second bound serves a large
        // block: with 60 of 64 bytes used and 100 wanted, the new size is 224, not 128.
        const std::size_t used = static_cast<std::size_t>(out_ - bytes_.data());
        bytes_.resize(std::max(bytes_.size() * 2, used + n + 64));
        out_ = bytes_.data() + used;
        end_ = bytes_.data() + bytes_.size();
    }
    void flush() {
        put(bytes_.data(), static_cast<std::size_t>(out_ - bytes_.data()));
        out_ = bytes_.data();
    }
    void put(const char* data, std::size_t n) {
        // A failure is remembered and never cleared, so callers need not test each write; finish
        // reports it at the end.
        if (n != 0 && std::fwrite(data, 1, n, file_) != n) ok_ = false;
    }

    std::string bytes_;
    // The next free byte; it and end_ point into bytes_ and must be set again whenever that string
    // is resized.
    char* out_;
    char* end_;
    // Borrowed: the Writer does not close it. Null selects the growing buffer.
    std::FILE* file_;
    bool ok_ = true;
};

// Decodes what Writer encodes, advancing `at` through a string it only refers to, which must
// outlive it. `at` stays within the string's size, so the subtraction in count cannot wrap.
class Reader {
public:
    explicit Reader(const std::string& b) : bytes_(b) {}
    std::size_t at = 0;

    [[noreturn]] void fail(const char* what) const { throw CheckedFileError(what, at); }
    std::uint64_t unsignedNumber() {
        std::uint64_t v = 0;
        // Shifts run 0, 7, ... 63, ten bytes at most; a tenth byte that still has its top bit set
        // ends in the failure below.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes_.size()) fail("the checked-program file is truncated");
            const auto byte = static_cast<std::uint8_t>(bytes_[at++]);
            v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return v;
        }
        fail("the checked-program file has a number too long");
    }
    std::size_t count() {
        const std::uint64_t n = unsignedNumber();
        // Every element takes at least one byte: a larger count is damage, not a huge table.
        if (n > bytes_.size() - at) fail("the checked-program file has a count beyond its end");
        return static_cast<std::size_t>(n);
    }
    template <class T>
    void operator()(T& v) {
        if constexpr (std::is_same_v<T, std::string>) {
            const std::size_t n = count();
            if (n != 0 || !v.empty()) v.assign(bytes_, at, n);  // most texts are empty
            at += n;
        } else if constexpr (std::is_same_v<T, bool>) {
            v = unsignedNumber() != 0;
        } else if constexpr (std::is_enum_v<T>) {
            v = static_cast<T>(unsignedNumber());
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            const std::uint64_t u = unsignedNumber();
            // Undoes the Writer's sign folding: the bracket is all ones for an odd u and zero for
            // an even one. For u = 5, 2 xor all ones gives -3.
            const auto s = static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
            v = static_cast<T>(s);
            // Converting back shows whether the narrower type lost bits; without this a damaged
            // number would turn silently into another valid one.
            if (static_cast<std::int64_t>(v) != s) fail("the checked-program file has a number out of range");
        } else if constexpr (std::is_integral_v<T>) {
            const std::uint64_t u = unsignedNumber();
            v = static_cast<T>(u);
            // For a 16-bit field, 65536 would be stored as 0, and the comparison catches it.
            if (static_cast<std::uint64_t>(v) != u) fail("the checked-program file has a number out of range");
        } else {
            const std::size_t n = count();
            v.reserve(n);
            // Placed between reserve and resize: the storage exists by then, but resize has not
            // yet constructed elements in it.
            dos::adviseLargePages(v.data(), n * sizeof(v[0]));  // the big tables: few faults
            v.resize(n);
            for (auto& e : v) element(e);
        }
    }
    template <class T>
    void element(T& e);

private:
    const std::string& bytes_;
};

// The fields of each node, in file order. `P` is a node or a const node.
template <class V, class P>
void visitField(V& v, P& f) { v(f.slot); v(f.name); v(f.type); v(f.offset); }
// The order of these calls is the file's layout. Adding, removing or moving a field changes
// writing and reading together, but files already written no longer match, so the version number
// has to change as well.
template <class V, class P>
void visitType(V& v, P& t) {
    v(t.kind); v(t.name); v(t.low); v(t.high); v(t.base); v(t.index); v(t.element);
    v(t.collection); v(t.packed); v(t.openBound); v(t.size); v(t.fields);
}
template <class V, class P>
void visitDecl(V& v, P& d) {
    v(d.kind); v(d.storage); v(d.slot); v(d.name); v(d.type); v(d.scope); v(d.value); v(d.unit);
    v(d.exported); v(d.pervasive); v(d.external); v(d.manifest); v(d.file); v(d.line);
}
template <class V, class P>
void visitImport(V& v, P& i) { v(i.decl); v(i.var); }
template <class V, class P>
void visitScope(V& v, P& s) {
    v(s.kind); v(s.decl); v(s.parent); v(s.closed); v(s.checked); v(s.imports); v(s.exports);
    v(s.decls); v(s.formals); v(s.result); v(s.initially); v(s.processes); v(s.memory);
    v(s.memoryBytes); v(s.body); v(s.file); v(s.line);
}
template <class V, class P>
void visitArm(V& v, P& a) { v(a.condition); v(a.labels); v(a.values); v(a.body); }
template <class V, class P>
void visitStmt(V& v, P& s) {
    v(s.kind); v(s.target); v(s.value); v(s.decl); v(s.scope); v(s.arms); v(s.hasOtherwise);
    v(s.body); v(s.file); v(s.line);
}
template <class V, class P>
void visitExpr(V& v, P& e) {
    v(e.kind); v(e.type); v(e.value); v(e.text); v(e.decl); v(e.left); v(e.right); v(e.field);
    v(e.op); v(e.checked); v(e.args);
}

// Picks the visit function by the element's type without const, as the Writer passes const nodes
// and the Reader mutable ones. A new node type needs its branch here, or it falls to the last line
// and is treated as a string, number or vector.
template <class V, class E>
void visitElement(V& v, E& e) {
    using T = std::remove_const_t<E>;
    if constexpr (std::is_same_v<T, Field>) visitField(v, e);
    else if constexpr (std::is_same_v<T, Type>) visitType(v, e);
    else if constexpr (std::is_same_v<T, Decl>) visitDecl(v, e);
    else if constexpr (std::is_same_v<T, Import>) visitImport(v, e);
    else if constexpr (std::is_same_v<T, Scope>) visitScope(v, e);
    else if constexpr (std::is_same_v<T, Arm>) visitArm(v, e);
    else if constexpr (std::is_same_v<T, Stmt>) visitStmt(v, e);
    else if constexpr (std::is_same_v<T, Expr>) visitExpr(v, e);
    else v(e);  // strings and numbers inside vectors
}

template <class T>
void Writer::element(const T& e) { visitElement(*this, e); }
template <class T>
void Reader::element(T& e) { visitElement(*this, e); }

// The tables are stored one after another, so a reference may name an element of a table not yet
// read; this is why IndexCheck runs only after the whole walk.
template <class V, class P>
void visitProgram(V& v, P& p) {
    v(p.files); v(p.types); v(p.decls); v(p.scopes); v(p.stmts); v(p.exprs);
}

// Every reference inside the tree names an element of its table.
class IndexCheck {
public:
    // `end` serves only as the offset in the error, since the position of a single reference is no
    // longer known once the tables are built.
    IndexCheck(const CheckedProgram& p, std::size_t end) : p_(p), end_(end) {}

    void run() {
        for (const Type& t : p_.types) {
            type(t.base); type(t.index); type(t.element); decl(t.collection);
            for (const Field& f : t.fields) type(f.type);
        }
        for (const Decl& d : p_.decls) {
            type(d.type); scope(d.scope); expr(d.value); scope(d.unit); file(d.file);
        }
        for (const Scope& s : p_.scopes) {
            decl(s.decl); scope(s.parent);
            for (const Import& i : s.imports) decl(i.decl);
            for (Id d : s.exports) decl(d);
            for (Id d : s.decls) decl(d);
            for (Id d : s.formals) decl(d);
            decl(s.result); scope(s.initially);
            for (Id d : s.processes) decl(d);
            expr(s.memory);
            for (Id st : s.body) stmt(st);
            file(s.file);
        }
        for (const Stmt& s : p_.stmts) {
            expr(s.target); expr(s.value); decl(s.decl); scope(s.scope);
            for (const Arm& a : s.arms) {
                expr(a.condition);
                for (Id l : a.labels) expr(l);
                for (Id st : a.body) stmt(st);
            }
            for (Id st : s.body) stmt(st);
            file(s.file);
        }
        for (const Expr& e : p_.exprs) {
            // check lets none pass, but an expression must carry a type, so none is refused here
            // first. Type 0, the error type, is accepted.
            if (e.type == none) bad();
            type(e.type); decl(e.decl); expr(e.left); expr(e.right);
            for (Id a : e.args) expr(a);
        }
    }

private:
    // The sign is tested before the cast, which would turn a negative id into a huge index. With
    // 11 types, -1 and 0..10 pass while -2 and 11 are refused.
    void check(Id id, std::size_t size) const { if (id != none && (id < 0 || static_cast<std::size_t>(id) >= size)) bad(); }
    [[noreturn]] void bad() const {
        throw CheckedFileError("the checked-program file has a reference out of range", end_);
    }
    void type(Id id) const { check(id, p_.types.size()); }
    void decl(Id id) const { check(id, p_.decls.size()); }
    void scope(Id id) const { check(id, p_.scopes.size()); }
    void stmt(Id id) const { check(id, p_.stmts.size()); }
    void expr(Id id) const { check(id, p_.exprs.size()); }
    // File indexes are unsigned and have no none. 0 is their default value, so it is accepted even
    // when the file table is empty.
    void file(std::uint16_t f) const { if (f != 0 && f >= p_.files.size()) bad(); }

    const CheckedProgram& p_;
    std::size_t end_;
};

}  // namespace

namespace {

void writeProgram(Writer& w, const CheckedProgram& program) {
    w.raw(magic, sizeof magic);
    // Two plain bytes, low byte first, rather than a variable-length number, so that the header
    // has a fixed length of six bytes.
    const char version[2] = {static_cast<char>(checkedFileVersion & 0xFF),
                             static_cast<char>(checkedFileVersion >> 8)};
    w.raw(version, 2);
    visitProgram(w, program);
}

}  // namespace

std::string writeChecked(const CheckedProgram& program) {
    // A rough guess at the final size to avoid regrowing; the buffer still grows when it is too
    // small. 1000 expressions, 200 statements and 100 declarations start with 17664 bytes.
    Writer w(64 + program.exprs.size() * 12 + program.stmts.size() * 16 + program.decls.size() * 24);
    writeProgram(w, program);
    return w.take();
}

CheckedProgram readChecked(const std::string& bytes) {
    // The length test comes first because the version bytes at 4 and 5 are read next.
    if (bytes.size() < 6 || bytes.compare(0, 4, magic, 4) != 0)
        throw CheckedFileError("not a checked-program file", 0);
    // The casts to an unsigned byte keep a value of 0x80 or more from being sign-extended into the
    // other bits.
    const unsigned version = static_cast<std::uint8_t>(bytes[4]) |
                             (static_cast<unsigned>(static_cast<std::uint8_t>(bytes[5])) << 8);
    if (version != checkedFileVersion)
        throw CheckedFileError("the checked-program file has another version", 4);
    Reader r(bytes);
    r.at = 6;
    CheckedProgram program;
    visitProgram(r, program);
    // The format has no end mark: a well-formed file is used up exactly when the last table is
    // read.
    if (r.at != bytes.size()) r.fail("the checked-program file has bytes after its end");
    IndexCheck(program, r.at).run();
    return program;
}

bool writeCheckedFile(const std::string& path, const CheckedProgram& program) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // A window of 64 KB, flushed as it fills, bounds the memory used for the output whatever the
    // program's size.
    Writer w(64 * 1024, file);
    writeProgram(w, program);
    const bool written = w.finish();
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

CheckedProgram readCheckedFile(const std::string& path) {
    std::string bytes;
    if (!readWholeFile(path, bytes))
        throw CheckedFileError("the checked-program file cannot be read", 0);
    return readChecked(bytes);
}

// Returns false when the file cannot be opened, leaving `bytes` as it was, or when reading fails;
// the contents are meant for use only after true.
bool readWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::error_code unknown;
    // The size is only a hint. If it is unknown, nothing is read in the first step and the append
    // below fetches the whole file.
    const std::uintmax_t size = std::filesystem::file_size(path, unknown);
    bytes.clear();
    if (!unknown) {
        bytes.reserve(static_cast<std::size_t>(size));
        dos::adviseLargePages(bytes.data(), bytes.capacity());
        bytes.resize(static_cast<std::size_t>(size));
    }
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than its reported size is trimmed to what arrived. The short read also sets
    // the stream's fail state, so the append is skipped, while bad() stays false and the result is
    // still true.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    try {
        // The stream's buffer reports a failed read (a directory's, say) only by throwing.
        if (in) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return !in.bad();
}

}  // namespace semantic
