// Work number claims: the lowest number whose lock file this run can lock.
#include "editor/workfiles.h"

#include "editor/settings.h"

namespace editor {

std::optional<int> WorkClaim::claim(const std::string& temporaryDirectory) {
    for (int n = 0; n < 1000; ++n) {
        if (lock_.lock(workBaseName(temporaryDirectory, n) + ".lck") == dos::LockFile::Result::held)
            return n;
    }
    return std::nullopt;
}

}  // namespace editor
