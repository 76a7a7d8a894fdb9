// cp.com, the stand-in for the outside tool cp: copies the first DOS file to the second.
//   cp from to
// Status 0 when the copy was made; else 1 with a short message on standard error, and a partial
// copy in a regular file is removed. A new copy gets the permissions of the original, so a
// copied program stays runnable.
// The environment copies into and out of its temporary directory, which other users may share
// and plant names in. So the source must be a regular file, opened without waiting (a named pipe
// would hold the open for ever, a device could be read for ever); and the target is never
// reached through a link: a new one is created exclusively, an existing one is written only
// when it is a regular file of this user's (or a character device, such as the null device).
// A symbolic link, another user's file or anything else there is refused.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/names.h"

namespace {

int report(const char* what, const char* name, const char* why) {
    std::fprintf(stderr, "cp: %s %s: %s\n", what, name, why);
    return 1;
}

int report(const char* what, const char* name, int error) {
    return report(what, name, std::strerror(error));
}

// A regular file opened for reading, with its status; -1 after a message otherwise.
int openSource(const char* from, struct stat& status) {
    constexpr const char* notRegular = "not a regular file";
    const int handle = dos::openWithoutWaiting(from, dos::Access::read);
    if (handle < 0) {
        // A pipe (EINVAL) or a socket (ENXIO) is refused by the open itself.
        const int error = errno;
        if (error == EINVAL || error == ENXIO)
            report("cannot open", from, notRegular);
        else
            report("cannot open", from, error);
        return -1;
    }
    // What else opens is a regular file or a character device.
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        dos::closeFile(handle);
        report("cannot open", from, notRegular);
        return -1;
    }
    return handle;
}

// Why an existing target (as lstat saw it) may not be written, or nullptr.
const char* refusal(const struct stat& existing) {
    if (S_ISLNK(existing.st_mode)) return "it is a symbolic link";
    if (S_ISREG(existing.st_mode))
        return existing.st_uid == ::geteuid() ? nullptr : "it belongs to another user";
    if (S_ISCHR(existing.st_mode)) return nullptr;
    return "it is not a regular file";
}

// Copies every byte; on failure says which side failed and why.
bool copyBytes(int source, int target, bool& readFailed, int& error) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const long n = dos::readFile(source, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) {
            readFailed = true;
            error = errno;
            return false;
        }
        if (dos::writeFile(target, buffer.data(), static_cast<std::size_t>(n)) != n) {
            error = errno;
            return false;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "cp: usage: cp from to\n");
        return 1;
    }
    const char* from = argv[1];
    const char* to = argv[2];
    struct stat original {};
    const int source = openSource(from, original);
    if (source < 0) return 1;

    const std::string targetPath = dos::hostPath(to);
    struct stat existing {};
    const bool existed = ::lstat(targetPath.c_str(), &existing) == 0;
    if (existed && existing.st_dev == original.st_dev && existing.st_ino == original.st_ino) {
        std::fprintf(stderr, "cp: %s and %s are the same file\n", from, to);
        dos::closeFile(source);
        return 1;
    }
    if (const char* why = existed ? refusal(existing) : nullptr) {
        dos::closeFile(source);
        return report("refusing to write", to, why);
    }
    // The same rules again, kept by the open itself, should the name change meanwhile.
    const int target = dos::createWithoutLinks(to);
    if (target < 0) {
        const int error = errno;
        dos::closeFile(source);
        return report("cannot create", to, error);
    }
    struct stat written {};
    ::fstat(target, &written);
    if (!existed) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(target, original.st_mode & 0777 & ~mask);
    }

    bool readFailed = false;
    int error = 0;
    bool copied = copyBytes(source, target, readFailed, error);
    dos::closeFile(source);
    if (!dos::closeFile(target) && copied) {
        copied = false;
        error = errno;
    }
    if (copied) return 0;
    // Only the partial copy itself is removed, not whatever the name may have come to be.
    struct stat now {};
    if (S_ISREG(written.st_mode) && ::lstat(targetPath.c_str(), &now) == 0 &&
        now.st_dev == written.st_dev && now.st_ino == written.st_ino)
        dos::deleteFile(to);
    return readFailed ? report("cannot read", from, error) : report("cannot write", to, error);
}
