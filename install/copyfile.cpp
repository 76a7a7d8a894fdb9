// Raw copies over the DOS file handles, and the drive-letter patch through the I/O package.
#include "install/copyfile.h"

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/dos/files.h"

namespace install {

namespace {

// Handles are host descriptors: the destination takes the source's permission bits.
bool copyPermissions(int from, int to) {
    // Both descriptors must still be open here, so `copyFile` calls this before it closes them.
    // The mask 0777 leaves out the file type and the set-user, set-group and sticky bits.
    struct stat status {};
    if (::fstat(from, &status) != 0) return false;
    return ::fchmod(to, status.st_mode & 0777) == 0;
}

CopyResult copyBlocks(int from, int to) {
    std::array<char, copyBlockSize> block;
    for (;;) {
        // A read may give fewer bytes than the block holds; only those `got` bytes are written,
        // and a count of 0 ends the copy.
        const long got = dos::readFile(from, block.data(), block.size());
        if (got < 0) return CopyResult::sourceReadFailed;
        if (got == 0) return CopyResult::done;
        // A short write counts as a failure too, since the rest of the block would be lost.
        if (dos::writeFile(to, block.data(), static_cast<std::size_t>(got)) != got)
            return CopyResult::destinationWriteFailed;
    }
}

// A source is a regular file: a named pipe would keep the open waiting, and a device could be
// copied without end.
int openSource(std::string_view source) {
    const int handle = dos::openWithoutWaiting(source, dos::Access::read);
    struct stat status {};
    if (handle >= 0 && (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode))) {
        dos::closeFile(handle);
        return -1;
    }
    return handle;
}

// Setting bit 0x20 folds capitals onto small letters: 'C' (0x43) becomes 'c' (0x63), while '['
// becomes '{' and falls outside the range.
bool isLetter(char c) {
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'z';
}

}  // namespace

CopyResult copyFile(std::string_view source, std::string_view destination) {
    const int to = dos::createFile(destination);
    if (to < 0) return CopyResult::destinationCreateFailed;
    const int from = openSource(source);
    if (from < 0) {
        dos::closeFile(to);
        return CopyResult::sourceOpenFailed;
    }
    CopyResult result = copyBlocks(from, to);
    if (result == CopyResult::done && !copyPermissions(from, to))
        result = CopyResult::destinationWriteFailed;
    dos::closeFile(from);
    if (!dos::closeFile(to) && result == CopyResult::done)
        result = CopyResult::destinationWriteFailed;
    return result;
}

std::optional<std::int64_t> findInstallPath(iopkg::IoPackage& io, std::string_view file) {
    const int handle = io.openNamed(file, iopkg::Mode::read, iopkg::Kind::binary);
    // `window` holds the last storedPathLength - 1 bytes of what was read before, then the new
    // block, so a stored path across two blocks is seen whole.
    std::vector<char> window;
    std::array<char, 64 * 1024> block;
    std::int64_t windowStart = 0;  // file offset of window[0]
    std::optional<std::int64_t> found;
    while (!found) {
        const std::size_t got = io.getBlock(handle, block.data(), block.size());
        if (got == 0) break;
        window.insert(window.end(), block.data(), block.data() + got);
        // The sum on the left avoids an unsigned wrap when the window is shorter than the 10 bytes
        // of a stored path.
        for (std::size_t i = 0; i + storedPathLength <= window.size(); ++i) {
            if (window[i + 1] != ':' || !isLetter(window[i])) continue;
            if (std::string_view(window.data() + i + 1, pathTail.size()) == pathTail &&
                window[i + storedPathLength - 1] == '\0') {
                found = windowStart + static_cast<std::int64_t>(i);
                break;
            }
        }
        // The last 9 bytes are the starts not yet tested. After a full first block of 65536 bytes
        // `windowStart` is 65527, so a path at offset 65530 is found in the next window at i = 3.
        const std::size_t keep = std::min(window.size(), storedPathLength - 1);
        windowStart += static_cast<std::int64_t>(window.size() - keep);
        window.erase(window.begin(), window.end() - static_cast<std::ptrdiff_t>(keep));
    }
    io.close(handle);
    return found;
}

PatchResult patchInstallPath(iopkg::IoPackage& io, std::string_view file, char letter) {
    const std::optional<std::int64_t> offset = findInstallPath(io, file);
    if (!offset) return PatchResult::pathNotFound;
    const int handle = io.openNamed(file, iopkg::Mode::readWrite, iopkg::Kind::binary);
    io.seek(handle, *offset + 1);
    std::string tail;
    for (std::size_t i = 0; i < pathTail.size(); ++i)
        tail.push_back(static_cast<char>(io.getChar(handle)));
    if (tail != pathTail) {
        io.close(handle);
        return PatchResult::pathNotFound;
    }
    // Reading the tail has moved the position past it, so the file is set back to the drive letter
    // before the one byte is written.
    io.seek(handle, *offset);
    io.putChar(handle, letter);
    io.close(handle);
    return PatchResult::done;
}

}  // namespace install
