/*
 * Works out the byte size of every type once, when the layout is built, and answers the later
 * questions about offsets, access widths and initial or constant bytes from that table. The
 * constructor fills it through a recursive walk from arrays and records down to their parts. Later
 * calls only read the table and the program, which is held by reference and must outlive the
 * layout. Bounds come straight from the types, so array lengths can be asked for while sizes are
 * still being worked out.
 */
#include "coder/layout.h"

#include <stdexcept>

namespace coder {

using semantic::Id;
using semantic::TypeKind;

// A block falls through to the word instruction without complaint, so callers test structured()
// first, as assignment does before it picks COPY.
vm::Op loadOp(Access access) {
    switch (access) {
    case Access::byteSigned: return vm::Op::LOAD8S;
    case Access::byteUnsigned: return vm::Op::LOAD8U;
    case Access::halfSigned: return vm::Op::LOAD16S;
    case Access::halfUnsigned: return vm::Op::LOAD16U;
    case Access::word:
    case Access::block: break;
    }
    return vm::Op::LOAD32;
}

// Signedness plays no part here: the low bytes of a word are the same either way, and only loading
// has to widen them.
vm::Op storeOp(Access access) {
    switch (access) {
    case Access::byteSigned:
    case Access::byteUnsigned: return vm::Op::STORE8;
    case Access::halfSigned:
    case Access::halfUnsigned: return vm::Op::STORE16;
    case Access::word:
    case Access::block: break;
    }
    return vm::Op::STORE32;
}

// -2 marks a size not yet begun. The table has its full length before the walk starts, so
// computeSize can hold a reference into it while it recurses.
Layout::Layout(const semantic::CheckedProgram& program)
    : program_(program), sizes_(program.types.size(), -2) {
    for (std::size_t i = 0; i < program.types.size(); ++i) computeSize(static_cast<Id>(i));
}

namespace {

// The narrowest fit wins: 0..200 fails the signed byte test but passes the unsigned one and takes
// 1 byte, while -1..200 fits neither and takes 2.
std::int32_t scalarSize(std::int64_t low, std::int64_t high) {
    if (low >= -128 && high <= 127) return 1;
    if (low >= 0 && high <= 255) return 1;
    if (low >= -32768 && high <= 32767) return 2;
    if (low >= 0 && high <= 65535) return 2;
    return 4;
}

}  // namespace

std::int32_t Layout::computeSize(Id id) {
    if (id < 0 || static_cast<std::size_t>(id) >= sizes_.size()) return 0;
    std::int32_t& known = sizes_[id];
    if (known >= 0) return known;
    // Meeting -1 again means the walk came back to a type it is still inside. A pointer is 2 bytes
    // without a look at its target, so linked records do not end up here.
    if (known == -1) throw std::runtime_error("a type contains itself");
    known = -1;
    const semantic::Type& t = program_.types[id];
    std::int32_t bytes = 0;
    switch (t.kind) {
    case TypeKind::error: bytes = 0; break;
    case TypeKind::integer:
    case TypeKind::subrange: bytes = scalarSize(t.low, t.high); break;
    case TypeKind::boolean:
    case TypeKind::charType: bytes = 1; break;
    case TypeKind::set:
    case TypeKind::pointer: bytes = 2; break;
    case TypeKind::condition:
    case TypeKind::priorityCondition: bytes = 4; break;
    case TypeKind::array:
        bytes = t.openBound ? 0 : computeSize(t.element) * length(id);
        break;
    case TypeKind::record:
        for (const semantic::Field& f : t.fields) bytes += computeSize(f.type);
        break;
    }
    // The integer type of literals and 32-bit arithmetic is a word.
    if (id == static_cast<Id>(semantic::StandardType::integer)) bytes = 4;
    known = bytes;
    return bytes;
}

std::int32_t Layout::size(Id type) const {
    if (type < 0 || static_cast<std::size_t>(type) >= sizes_.size()) return 0;
    return sizes_[type];
}

// Fields of 1, 4 and 2 bytes lie at 0, 1 and 5. An index past the last field gives the sum of all
// fields.
std::int32_t Layout::fieldOffset(Id type, std::int32_t index) const {
    const semantic::Type& t = program_.types[type];
    std::int32_t offset = 0;
    for (std::int32_t i = 0; i < index && i < static_cast<std::int32_t>(t.fields.size()); ++i)
        offset += size(t.fields[i].type);
    return offset;
}

const semantic::Type& Layout::resolved(Id type) const {
    const semantic::Type* t = &program_.types[type];
    // The guard ends the walk after 64 steps, even if the bases form a ring.
    for (int guard = 0; t->kind == TypeKind::subrange && t->base != semantic::none && guard < 64;
         ++guard)
        t = &program_.types[t->base];
    return *t;
}

bool Layout::structured(Id type) const {
    const TypeKind k = program_.types[type].kind;
    return k == TypeKind::array || k == TypeKind::record;
}

std::int32_t Layout::length(Id arrayType) const {
    const semantic::Type& t = program_.types[arrayType];
    if (t.kind != TypeKind::array || t.openBound || t.index == semantic::none) return 0;
    // Both bounds count: 1..10 gives 10, and a char index gives 256.
    return static_cast<std::int32_t>(high(t.index) - low(t.index) + 1);
}

std::int64_t Layout::low(Id type) const {
    const semantic::Type& t = program_.types[type];
    switch (t.kind) {
    case TypeKind::integer:
    case TypeKind::subrange: return t.low;
    case TypeKind::charType:
    case TypeKind::boolean: return 0;
    // Types without bounds get the full 32-bit span, which contains 0, so startBytes starts sets,
    // pointers and conditions at zero.
    default: return INT32_MIN;
    }
}

std::int64_t Layout::high(Id type) const {
    const semantic::Type& t = program_.types[type];
    switch (t.kind) {
    case TypeKind::integer:
    case TypeKind::subrange: return t.high;
    case TypeKind::charType: return 255;
    case TypeKind::boolean: return 1;
    default: return INT32_MAX;
    }
}

Access Layout::access(Id type) const {
    const semantic::Type& t = program_.types[type];
    switch (t.kind) {
    case TypeKind::array:
    case TypeKind::record: return Access::block;
    case TypeKind::boolean:
    case TypeKind::charType: return Access::byteUnsigned;
    case TypeKind::set:
    case TypeKind::pointer: return Access::halfUnsigned;
    case TypeKind::condition:
    case TypeKind::priorityCondition:
    case TypeKind::error: return Access::word;
    case TypeKind::integer:
    case TypeKind::subrange: break;
    }
    // The lower bound alone decides the sign: -5..10 is read as a signed byte, 0..200 as an
    // unsigned one, so 200 does not load as -56.
    const bool negative = t.low < 0;
    switch (size(type)) {
    case 1: return negative ? Access::byteSigned : Access::byteUnsigned;
    case 2: return negative ? Access::halfSigned : Access::halfUnsigned;
    default: return Access::word;
    }
}

std::int64_t setBits(const semantic::CheckedProgram& program, const semantic::Expr& list) {
    std::int64_t bits = 0;
    for (Id element : list.args) {
        // Elements outside 0..15 have no bit in the two-byte set and are passed over; a repeated
        // one changes nothing. Elements 0 and 3 give 9.
        const std::int64_t v = program.exprs[element].value;
        if (v >= 0 && v < 16) bits |= std::int64_t{1} << v;
    }
    return bits;
}

std::string Layout::startBytes(Id type) const {
    const semantic::Type& t = program_.types[type];
    std::string bytes;
    if (t.kind == TypeKind::array) {
        const std::string element = startBytes(t.element);
        for (std::int32_t i = 0; i < length(type); ++i) bytes += element;
        return bytes;
    }
    if (t.kind == TypeKind::record) {
        for (const semantic::Field& f : t.fields) bytes += startBytes(f.type);
        return bytes;
    }
    // 5..9 starts at 5 and -9..-2 at -9, while -3..3 holds 0 and starts there.
    const std::int64_t value = low(type) > 0 || high(type) < 0 ? low(type) : 0;
    for (std::int32_t i = 0; i < size(type); ++i)
        bytes.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    return bytes;
}

bool Layout::startsAtZero(Id type) const {
    // No bytes at all, as for an open array, also count as zero. newStatement then leaves out the
    // copy of initial bytes.
    return startBytes(type).find_first_not_of('\0') == std::string::npos;
}

std::string Layout::constantBytes(Id exprId, Id type) const {
    const semantic::Expr& e = program_.exprs[exprId];
    std::string bytes;
    if (e.kind == semantic::ExprKind::stringLiteral) {
        bytes = e.text;
        // A literal is cut or zero-filled to the type's size; where that is 0, as for an open
        // array, it keeps its own length.
        bytes.resize(static_cast<std::size_t>(size(type) > 0 ? size(type) : e.text.size()), '\0');
        return bytes;
    }
    const semantic::Type& t = program_.types[type];
    if (e.kind == semantic::ExprKind::constList && t.kind == TypeKind::array) {
        // Elements are joined in list order, nested lists by recursion. Nothing is filled up to
        // the array's length, so the list must supply every element.
        for (Id element : e.args) bytes += constantBytes(element, t.element);
        return bytes;
    }
    std::int64_t value = e.value;
    // A list whose type is not an array is a set, packed into its bits before the bytes are taken.
    if (e.kind == semantic::ExprKind::constList) value = setBits(program_, e);
    const std::int32_t n = size(type);
    // Lowest byte first: 300 in two bytes becomes 2C 01.
    for (std::int32_t i = 0; i < n; ++i)
        bytes.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    return bytes;
}

}  // namespace coder
