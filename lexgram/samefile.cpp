// File identity on the host, for sameFile.
#include "lexgram/samefile.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/dos/names.h"

namespace lexgram {

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string last;  // for a file still to be created: its name in that directory
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity(std::string_view dosName) {
    if (dosName.empty()) return std::nullopt;
    const std::string path = dos::hostPath(dosName);
    // Split whether the file exists or not, so that a run makes the same allocations either way.
    const std::size_t slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        return Identity{st.st_dev, st.st_ino, {}};
    }
    if (last.empty() || ::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino, std::move(last)};
}

}  // namespace

bool sameFile(std::string_view dosName, std::string_view otherDosName) {
    const std::optional<Identity> a = identity(dosName);
    return a && a == identity(otherDosName);
}

}  // namespace lexgram
