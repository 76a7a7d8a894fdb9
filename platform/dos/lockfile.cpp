// Lock files held with flock on a descriptor opened close-on-exec, so a child program does not
// inherit the lock.
#include "platform/dos/lockfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <string>

#include "platform/dos/names.h"

namespace dos {

LockFile::Result LockFile::lock(std::string_view dosName) {
    const std::string path = hostPath(dosName);
    const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (handle < 0) return Result::failed;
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
