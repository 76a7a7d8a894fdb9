// Claiming the work file number. Two environments running at once must not share work files:
// the first takes wn000, another one running at the same time the next free number. A number
// is claimed by holding the lock of its lock file, workBase + ".lck", in the temporary
// directory; the lock goes with the process, so a crashed run leaves nothing claimed.
#pragma once

#include <string>

#include "platform/dos/lockfile.h"

namespace editor {

class WorkClaim {
public:
    // Claims the lowest free number 0..999 in `temporaryDirectory` (a DOS name) and returns
    // it. When the directory cannot hold lock files, nothing is claimed and 0 is returned: the
    // missing directory shows up when a command uses the work files.
    int claim(const std::string& temporaryDirectory);

private:
    dos::LockFile lock_;
};

}  // namespace editor
