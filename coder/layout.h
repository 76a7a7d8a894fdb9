// How the code generator lays out the values of the checked program in the machine's memory:
// the size of each type, the way a scalar is loaded and stored (its access), and the bytes of
// manifest structured constants.
//
// Sizes follow the language: char, boolean, shortint and storageunit 1 byte; signedint,
// unsignedint, a pointer and a set 2; longint 4; a subrange the least of 1, 2 or 4 bytes that
// holds its values; an array its element size times its length; a record the sum of its
// fields, which follow each other without padding (the run-time library reads stringValue and
// timeOfDay that way). A condition is the machine's 32-bit condition word, 4 bytes.
// Every value is little-endian; a scalar is widened to a 32-bit stack word when loaded
// (sign-extended when its type holds negative values, else zero-extended).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "semantic/checked.h"
#include "vm/opcodes.h"

namespace coder {

enum class Access : std::uint8_t {
    byteSigned,
    byteUnsigned,
    halfSigned,
    halfUnsigned,
    word,
    block,  // arrays and records: moved with COPY
};

vm::Op loadOp(Access access);
vm::Op storeOp(Access access);

class Layout {
public:
    explicit Layout(const semantic::CheckedProgram& program);

    std::int32_t size(semantic::Id type) const;
    // The byte offset of field `index` of a record type.
    std::int32_t fieldOffset(semantic::Id type, std::int32_t index) const;
    Access access(semantic::Id type) const;
    bool structured(semantic::Id type) const;
    // The number of elements of an array type (0 for an open one).
    std::int32_t length(semantic::Id arrayType) const;
    // The lowest and highest value of a scalar type (32-bit limits for longint).
    std::int64_t low(semantic::Id type) const;
    std::int64_t high(semantic::Id type) const;
    // The type with its subranges taken off (for a subrange, its base).
    const semantic::Type& resolved(semantic::Id type) const;

    // The first bytes of a variable or collection element of `type` that is given no value:
    // zero, except that a subrange that does not hold 0 starts at its lower bound, alone or as
    // an element or field.
    std::string startBytes(semantic::Id type) const;
    bool startsAtZero(semantic::Id type) const;

    // The bytes of a manifest constant of type `type` (a string literal or an array constant),
    // or a scalar literal `expr` stored as a value of `type`.
    std::string constantBytes(semantic::Id expr, semantic::Id type) const;

private:
    const semantic::CheckedProgram& program_;
    std::vector<std::int32_t> sizes_;  // worked out once per type; -1 while being worked out
    std::int32_t computeSize(semantic::Id type);
};

// The value of a set constant written as a list of elements (each a folded literal).
std::int64_t setBits(const semantic::CheckedProgram& program, const semantic::Expr& list);

}  // namespace coder
