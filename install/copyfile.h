// The installer's two file operations: copying a file raw in 1024-byte blocks, and writing the
// chosen drive letter into the install path that a program file carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "iopkg/iopkg.h"

namespace install {

constexpr std::size_t copyBlockSize = 1024;

enum class CopyResult {
    done,
    destinationCreateFailed,
    sourceOpenFailed,  // the destination has been created and stays behind, empty
    sourceReadFailed,
    destinationWriteFailed,  // a write or the closing of the destination failed: disk full
};

// Creates (or empties) `destination`, then copies `source` (a regular file; anything else is
// sourceOpenFailed) into it untranslated. The installed file gets the source's host permission
// bits, so that installed programs can be started.
CopyResult copyFile(std::string_view source, std::string_view destination);

// The install path as a program file stores it: a drive letter, ":\varisk" and the NUL that
// ends the character array.
constexpr std::string_view pathTail = ":\\varisk";
constexpr std::size_t storedPathLength = 1 + pathTail.size() + 1;

// The offset of the drive letter of the first stored install path in `file`, read through the
// I/O package; empty when the file holds none.
std::optional<std::int64_t> findInstallPath(iopkg::IoPackage& io, std::string_view file);

enum class PatchResult { done, pathNotFound };

// Finds the stored install path in `file`, checks that the 8 bytes after its drive letter read
// ":\varisk", and writes `letter` over the drive letter: one byte, through the I/O package.
// A file that cannot be opened is the I/O package's failure (IoError).
PatchResult patchInstallPath(iopkg::IoPackage& io, std::string_view file, char letter);

}  // namespace install
