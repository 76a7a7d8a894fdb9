// An exclusive lock on a lock file, held for as long as the object lives (or until release).
// The lock goes with the process: a program that dies leaves nothing locked. The lock file
// itself is created when missing and never removed.
#pragma once

#include <string_view>

namespace dos {

class LockFile {
public:
    enum class Result {
        held,    // this object now holds the lock
        busy,    // another process holds it
        failed,  // the lock file cannot be opened or locked, or is a link, not a regular
                 // file, or another user's
    };

    LockFile() = default;
    ~LockFile() { release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Tries, without waiting, to lock the file of DOS name `dosName`; a lock held before is
    // released only when the new one is taken.
    Result lock(std::string_view dosName);
    void release();
    bool holding() const { return handle_ >= 0; }

private:
    int handle_ = -1;
};

}  // namespace dos
