// Work number claims through lock files held with flock.
#include "editor/workfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "platform/dos/names.h"

namespace editor {

WorkClaim::~WorkClaim() {
    if (fd_ >= 0) ::close(fd_);
}

int WorkClaim::claim(const std::string& temporaryDirectory) {
    for (int n = 0; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "\\wn%03d.lck", n);
        const std::string path = dos::hostPath(temporaryDirectory + name);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return 0;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = fd;
            return n;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) return 0;
    }
    return 0;
}

}  // namespace editor
