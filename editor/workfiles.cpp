// Work number claims: the lowest number whose lock file this run can lock and whose work files
// are its own or absent.
#include "editor/workfiles.h"

#include "editor/settings.h"
#include "platform/dos/files.h"

namespace editor {

std::optional<int> WorkClaim::claim(const std::string& temporaryDirectory) {
    if (!dos::directoryExists(temporaryDirectory)) return 0;
    for (int n = 0; n < 1000; ++n) {
        const std::string base = workBaseName(temporaryDirectory, n);
        if (lock_.lock(base + ".lck") != dos::LockFile::Result::held) continue;
        bool own = true;
        for (const std::string_view ending : workFileEndings)
            own = own && dos::absentOrOwnFile(base + std::string(ending));
        if (own) return n;
        lock_.release();
    }
    return std::nullopt;
}

}  // namespace editor
