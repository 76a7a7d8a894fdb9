// Work number claims: the lowest number whose lock file this run can lock.
#include "editor/workfiles.h"

#include "editor/settings.h"

namespace editor {

int WorkClaim::claim(const std::string& temporaryDirectory) {
    for (int n = 0; n < 1000; ++n) {
        switch (lock_.lock(workBaseName(temporaryDirectory, n) + ".lck")) {
        case dos::LockFile::Result::held: return n;
        case dos::LockFile::Result::busy: continue;
        case dos::LockFile::Result::failed: return 0;
        }
    }
    return 0;
}

}  // namespace editor
