// Writing a file so that a failure never destroys the old one. The new contents go to a
// temporary file beside the target, which replaces the target only once everything was
// written, flushed and closed. The replacement keeps the old file's permissions (and owner,
// where allowed); through a symbolic link the link's target is replaced (unless links are
// refused). A name that is not a
// regular file but a character device (the null device, a terminal) is written in place; a
// directory, named pipe or socket is refused. A file the user may not write stays refused, as
// a direct write would be.
//
// While a temporary file exists, a write beyond the file-size limit fails like any failed
// write (SIGXFSZ is ignored), and the signals that end the program (SIGTERM, SIGHUP, SIGQUIT)
// wait: they arrive once the temporary file is gone, renamed or removed, so that neither a
// limit nor a signal leaves a partial file beside the target.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/files.h"

namespace dos {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // an uncommitted file is abandoned: the temporary file is removed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Prepares to replace the file of DOS name `dosName`; false when that cannot be done. With
    // Links::refuse, for a file in a directory that others share, only a regular file of this
    // user's is replaced (or a name not there yet): a link or anything else is not written.
    bool open(std::string_view dosName, Links links = Links::follow);
    // Buffered; false once anything failed.
    bool write(std::string_view bytes);
    // Flushes, syncs, closes and puts the new file in place; false on any failure, in which
    // case the old file is untouched.
    bool commit();

private:
    bool flush();
    void abandon();
    void holdSignals();
    void releaseSignals();

    int fd_ = -1;
    bool inPlace_ = false;
    bool failed_ = false;
    std::string target_;     // host path that is replaced
    std::string temporary_;  // host path of the new contents
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool holding_ = false;  // the signals above are held
    sigset_t savedMask_{};
    struct sigaction savedSizeLimit_ {};
};

}  // namespace dos
