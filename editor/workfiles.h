// Claiming the work file number. Two environments running at once must not share work files:
// the first takes wn000, another one running at the same time the next free number. A number
// is claimed by holding the lock of its lock file, workBase + ".lck", in the temporary
// directory; the lock goes with the process, so a crashed run leaves nothing claimed.
#pragma once

#include <optional>
#include <string>

#include "platform/dos/lockfile.h"

namespace editor {

class WorkClaim {
public:
    // Claims the lowest number 0..999 in `temporaryDirectory` (a DOS name) whose lock this run
    // can take, and returns it. A number whose lock file is held by another run, or cannot be
    // opened or locked at all (another user's file, say), is passed over: a run never uses a
    // number it has not claimed. None when no number can be claimed.
    std::optional<int> claim(const std::string& temporaryDirectory);

private:
    dos::LockFile lock_;
};

}  // namespace editor
