// DOS file handle services over host file descriptors. Handles are opened close-on-exec, so a
// child program sees only the standard handles it is given.
#include "platform/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/dos/names.h"

namespace dos {

namespace {

// The file an output name reaches, or for a name still to be created its directory and its last
// component.
struct OutputIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string last;  // for a file still to be created: its name in that directory
    bool operator==(const OutputIdentity&) const = default;
};

std::optional<OutputIdentity> outputIdentity(std::string_view dosName) {
    if (dosName.empty()) return std::nullopt;
    const std::string path = hostPath(dosName);
    // Split whether the file exists or not, so that a run makes the same allocations either way.
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        return OutputIdentity{st.st_dev, st.st_ino, {}};
    }
    if (last.empty() || ::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return OutputIdentity{st.st_dev, st.st_ino, std::move(last)};
}

// Opens and refuses directories, which DOS cannot open as files.
int openHost(std::string_view dosName, int flags) {
    const std::string path = hostPath(dosName);
    int handle;
    do {
        handle = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) return -1;
    struct stat status {};
    if (::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(handle);
        errno = EISDIR;
        return -1;
    }
    return handle;
}

// A regular file or a character device; errno EINVAL for anything else.
bool fileOrDevice(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0) return false;
    if (S_ISREG(status.st_mode) || S_ISCHR(status.st_mode)) return true;
    errno = EINVAL;
    return false;
}

// The handle back in blocking mode after a non-blocking open.
bool blocking(int handle) {
    const int modes = ::fcntl(handle, F_GETFL);
    return modes >= 0 && ::fcntl(handle, F_SETFL, modes & ~O_NONBLOCK) == 0;
}

}  // namespace

int openFile(std::string_view dosName, Access access, Links links) {
    const int noLink = links == Links::refuse ? O_NOFOLLOW : 0;
    switch (access) {
    case Access::read: return openHost(dosName, O_RDONLY | noLink);
    case Access::write: return openHost(dosName, O_WRONLY | O_CREAT | O_TRUNC | noLink);
    case Access::readWrite: return openHost(dosName, O_RDWR | noLink);
    }
    errno = EINVAL;
    return -1;
}

int createFile(std::string_view dosName) { return openFile(dosName, Access::write); }

int openWithoutWaiting(std::string_view dosName, Access access, Links links) {
    int flags = O_RDONLY;
    if (access == Access::write) flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (access == Access::readWrite) flags = O_RDWR;
    if (links == Links::refuse) flags |= O_NOFOLLOW;
    // Non-blocking only while opening: a pipe then opens (or fails) at once and is refused.
    const int handle = openHost(dosName, flags | O_NONBLOCK);
    if (handle < 0) return -1;
    if (!fileOrDevice(handle) || !blocking(handle)) {
        ::close(handle);
        errno = EINVAL;
        return -1;
    }
    return handle;
}

int createWithoutLinks(std::string_view dosName) {
    // A name that is removed between the two opens is tried again: a few rounds, then given up.
    for (int round = 0; round < 8; ++round) {
        int handle = openHost(dosName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
        if (handle >= 0 || errno != EEXIST) return handle;
        handle = openHost(dosName, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
        if (handle < 0) {
            if (errno == ENOENT) continue;
            return -1;
        }
        struct stat status {};
        const bool regular = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
        const bool others = regular && !ownRegularFile(status);
        if (others || !fileOrDevice(handle) || !blocking(handle) ||
            (regular && ::ftruncate(handle, 0) != 0)) {
            const int error = others ? EPERM : errno;
            ::close(handle);
            errno = error;
            return -1;
        }
        return handle;
    }
    errno = EEXIST;
    return -1;
}

bool absentOrOwnFile(std::string_view dosName) {
    struct stat status {};
    if (::lstat(hostPath(dosName).c_str(), &status) != 0) return errno == ENOENT;
    return ownRegularFile(status);
}

bool ownRegularFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

bool directoryExists(std::string_view dosName) {
    struct stat status {};
    return ::stat(hostPath(dosName).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool closeFile(int handle) {
    // Linux releases the descriptor even when close is interrupted: never retry.
    return ::close(handle) == 0 || errno == EINTR;
}

long readFile(int handle, void* buffer, std::size_t count) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long readSome(int handle, void* buffer, std::size_t count) {
    ssize_t n;
    do {
        n = ::read(handle, buffer, count);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

long writeFile(int handle, const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long long seekFile(int handle, long long offset, SeekFrom from) {
    int whence = SEEK_SET;
    if (from == SeekFrom::current) whence = SEEK_CUR;
    if (from == SeekFrom::end) whence = SEEK_END;
    return static_cast<long long>(::lseek(handle, static_cast<off_t>(offset), whence));
}

bool deleteFile(std::string_view dosName) {
    if (isNullDevice(dosName)) {
        errno = EACCES;
        return false;
    }
    return ::unlink(hostPath(dosName).c_str()) == 0;
}

bool renameFile(std::string_view from, std::string_view to) {
    return ::rename(hostPath(from).c_str(), hostPath(to).c_str()) == 0;
}

bool fileExists(std::string_view dosName) {
    struct stat status {};
    return ::stat(hostPath(dosName).c_str(), &status) == 0;
}

bool sameFile(std::string_view first, std::string_view second, SameFileRule rule) {
    if (rule == SameFileRule::outputs) {
        const std::optional<OutputIdentity> a = outputIdentity(first);
        return a && a == outputIdentity(second);
    }
    if (first == second) return true;
    struct stat a {};
    struct stat b {};
    return ::stat(hostPath(first).c_str(), &a) == 0 && ::stat(hostPath(second).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool makeDirectory(std::string_view dosName) {
    return ::mkdir(hostPath(dosName).c_str(), 0777) == 0;
}

std::optional<std::int64_t> modificationTime(std::string_view dosName) {
    struct stat status {};
    if (::stat(hostPath(dosName).c_str(), &status) != 0) return std::nullopt;
    return std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
}

}  // namespace dos
