// cp.com, the stand-in for the outside tool cp: copies the first DOS file to the second.
//   cp from to
// Status 0 when the copy was made; else 1 with a short message on standard error, and a partial
// copy in a regular file is removed. A new copy gets the permissions of the original, so a
// copied program stays runnable.
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/names.h"

namespace {

int report(const char* what, const char* name, int error) {
    std::fprintf(stderr, "cp: %s %s: %s\n", what, name, std::strerror(error));
    return 1;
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
    const int source = dos::openFile(from, dos::Access::read);
    if (source < 0) return report("cannot open", from, errno);
    struct stat original {};
    ::fstat(source, &original);

    struct stat existing {};
    const bool existed = ::stat(dos::hostPath(to).c_str(), &existing) == 0;
    if (existed && existing.st_dev == original.st_dev && existing.st_ino == original.st_ino) {
        std::fprintf(stderr, "cp: %s and %s are the same file\n", from, to);
        dos::closeFile(source);
        return 1;
    }
    const int target = dos::createFile(to);
    if (target < 0) {
        const int error = errno;
        dos::closeFile(source);
        return report("cannot create", to, error);
    }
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
    if (!existed || S_ISREG(existing.st_mode)) dos::deleteFile(to);
    return readFailed ? report("cannot read", from, error) : report("cannot write", to, error);
}
