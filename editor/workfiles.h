// Claiming the work file number. Two environments running at once must not share work files:
// the first takes wn000, another one running at the same time the next free number. A number
// is claimed by holding the lock of its lock file, workBase + ".lck", in the temporary
// directory; the lock goes with the process, so a crashed run leaves nothing claimed.
//
// The temporary directory may be shared with other users. A number is this run's only when its
// lock file and every work file of that number (".hv", ".exe", ".err", ".k") are absent or
// regular files of this user's: a link or a file someone else made there could point this
// run's writes at another file, so such a number is passed over like a taken one.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/lockfile.h"

namespace editor {

// The endings of the work files of one number, the lock file's aside.
inline constexpr std::array<std::string_view, 4> workFileEndings = {".hv", ".exe", ".err", ".k"};

class WorkClaim {
public:
    // The work number for `temporaryDirectory` (a DOS name): the lowest number 0..999 that this
    // run can claim there. A temporary directory that does not exist guards nothing: 0 comes
    // back unclaimed, and the commands that need work files fail when they try to write them.
    // None when the directory exists and no number in it can be claimed.
    std::optional<int> claim(const std::string& temporaryDirectory);

private:
    dos::LockFile lock_;
};

}  // namespace editor
