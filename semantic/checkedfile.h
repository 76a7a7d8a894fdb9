// The checked-program file: the checked program (checked.h) as the semantic pass writes it for
// the code generator, and reads it back into the same tree.
//
// Layout (all integers as LEB128 varints, signed ones zigzag-encoded):
//   the 4 bytes "HVCK", then the version word: 2 bytes, low byte first (checkedFileVersion);
//   then the six tables of CheckedProgram in order: files, types, decls, scopes, stmts, exprs.
//   A table is its element count followed by its elements; an element is its fields in the
//   order of checked.h (a string: its length and bytes; a vector: its count and elements;
//   a bool or enum: one unsigned varint).
// The field order is written once, in checkedfile.cpp's visit functions, which the writer and
// the reader share. readChecked also checks every index against its table, so a damaged file
// is refused instead of giving a tree with dangling references.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "semantic/checked.h"

namespace semantic {

constexpr std::uint16_t checkedFileVersion = 1;

// A file that is not a checked-program file of this version, or that is damaged.
struct CheckedFileError : std::runtime_error {
    CheckedFileError(const std::string& what, std::size_t byte)
        : std::runtime_error(what), offset(byte) {}
    std::size_t offset;  // where the reading stopped
};

std::string writeChecked(const CheckedProgram& program);
// Throws CheckedFileError.
CheckedProgram readChecked(const std::string& bytes);

// The same through files; false when the file cannot be written. readCheckedFile throws
// CheckedFileError also when the file cannot be read.
bool writeCheckedFile(const std::string& path, const CheckedProgram& program);
CheckedProgram readCheckedFile(const std::string& path);

// The whole of the file at the host path `path`, read in one block of its size and then
// whatever follows (a file of unknown size, as a pipe); false when it cannot be opened or a read
// fails (as for a directory). The semantic pass reads its token stream and identifier table
// with it too.
bool readWholeFile(const std::string& path, std::string& bytes);

}  // namespace semantic
