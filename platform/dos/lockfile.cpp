// Lock files held with flock on a descriptor opened close-on-exec, so a child program does not
// inherit the lock.
#include "platform/dos/lockfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/names.h"

namespace dos {

LockFile::Result LockFile::lock(std::string_view dosName) {
    const std::string path = hostPath(dosName);
    // Never through a link, and only a regular file of this user's: in a directory that others
    // share, a lock file they made is not this run's to take.
    const int handle =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (handle < 0) return Result::failed;
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !ownRegularFile(status)) {
        ::close(handle);
        return Result::failed;
    }
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) {
        release();
        handle_ = handle;
        return Result::held;
    }
    const int error = errno;
    ::close(handle);
    return error == EWOULDBLOCK ? Result::busy : Result::failed;
}

void LockFile::release() {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
}

}  // namespace dos
