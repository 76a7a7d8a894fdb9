// Safe replacement of a file: temporary file, fsync, rename.
#include "platform/dos/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/files.h"
#include "platform/dos/names.h"

namespace dos {

namespace {

constexpr std::size_t bufferBytes = 1 << 18;

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so a slash and a name can always
// follow.
std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// umask can only be read by setting it, so it is set to 0 and put back at once. A mask of 022
// gives 0644.
mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplacingFile::~ReplacingFile() { abandon(); }

// Can be called in any state, even twice. The unlink comes before the signals are released, since
// a waiting one may end the program right there.
void ReplacingFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    releaseSignals();
}

void ReplacingFile::holdSignals() {
    // A second call would save the already blocked mask as the one to restore.
    if (holding_) return;
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
    ::sigprocmask(SIG_BLOCK, &ending, &savedMask_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &savedSizeLimit_);
    holding_ = true;
}

// A signal that came meanwhile is delivered here, after the temporary file is gone.
void ReplacingFile::releaseSignals() {
    // Without a hold the saved mask is still empty, and restoring it would unblock every signal.
    if (!holding_) return;
    holding_ = false;
    ::sigaction(SIGXFSZ, &savedSizeLimit_, nullptr);
    ::sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
}

bool ReplacingFile::open(std::string_view dosName, Links links) {
    abandon();
    failed_ = false;
    used_ = 0;
    buffer_.resize(bufferBytes);
    target_ = dos::hostPath(dosName);

    // Checked before the link is resolved below, while the name still shows that it is one.
    if (links == Links::refuse && !absentOrOwnFile(dosName)) {
        errno = EPERM;
        return false;
    }
    struct stat link {};
    if (::lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target_.c_str(), resolved) != nullptr) target_ = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target_.c_str(), &old) == 0;
    // What is neither a file nor a device is not written: a directory, and a pipe or socket,
    // whose open would wait for a reader.
    if (exists && !S_ISREG(old.st_mode) && !S_ISCHR(old.st_mode)) return false;
    // The second case is a dangling link: realpath failed, so target_ is still the link, which
    // stat cannot follow but lstat finds.
    inPlace_ =
        (exists && !S_ISREG(old.st_mode)) || (!exists && ::lstat(target_.c_str(), &link) == 0);
    if (inPlace_) {
        // Devices, and a link whose target does not exist yet: written directly.
        fd_ = dos::openWithoutWaiting(dosName, dos::Access::write, links);
        return fd_ >= 0;
    }
    // rename needs rights on the directory only, so without this test a read-only file would be
    // replaced.
    if (exists && ::access(target_.c_str(), W_OK) != 0) return false;

    // The same directory keeps the rename within one file system. "out.txt" gives
    // "./.out.txt.XXXXXX", whose last six characters mkostemp overwrites in the array.
    std::string pattern = directoryOf(target_) + "/." + baseOf(target_) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    holdSignals();
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        releaseSignals();
        return false;
    }
    temporary_ = name.data();
    if (exists) {
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            // Not the owner: the file gets ours, as any rewrite by this user would.
        }
        // Follows fchown because a change of owner can clear the set-user-ID and set-group-ID
        // bits.
        if (::fchmod(fd_, old.st_mode & 07777) != 0) {
            abandon();
            return false;
        }
    } else if (::fchmod(fd_, creationMode()) != 0) {
        abandon();
        return false;
    }
    return true;
}

// write may take only part of the bytes, so the loop goes on from `done`. A failure sets failed_,
// which makes later writes and the commit fail.
bool ReplacingFile::flush() {
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    used_ = 0;
    return true;
}

bool ReplacingFile::write(std::string_view bytes) {
    if (failed_ || fd_ < 0) return false;
    while (!bytes.empty()) {
        // A full buffer is written only when more bytes come: of 300000 bytes, 262144 are flushed
        // and 37856 stay for commit.
        if (used_ == buffer_.size() && !flush()) return false;
        const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), n);
        used_ += n;
        bytes.remove_prefix(n);
    }
    return true;
}

bool ReplacingFile::commit() {
    if (fd_ < 0 || failed_ || !flush()) {
        abandon();
        return false;
    }
    // Skipped in place, as fsync fails on devices such as terminals.
    if (!inPlace_ && ::fsync(fd_) != 0) {
        abandon();
        return false;
    }
    const int fd = fd_;
    // Cleared before the close so that abandon cannot close the descriptor a second time.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        abandon();
        return false;
    }
    if (inPlace_) return true;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        abandon();
        return false;
    }
    // The name is gone after the rename; forgetting it keeps a later abandon from unlinking it.
    temporary_.clear();
    releaseSignals();
    return true;
}

}  // namespace dos
