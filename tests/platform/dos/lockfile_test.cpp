#include "platform/dos/lockfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/dos/scratch.h"

namespace dos {
namespace {

using Result = LockFile::Result;

// Two opens of one lock file conflict like two processes: the second finds it busy until the
// first lets go. A name that cannot be a lock file fails rather than counting as busy.
TEST(LockFile, HeldBusyReleasedAndFailed) {
    scratch::Directory dir;
    const std::string name = dir / "wn000.lck";
    LockFile first, second;
    EXPECT_EQ(first.lock(name), Result::held);
    EXPECT_EQ(second.lock(name), Result::busy);
    EXPECT_FALSE(second.holding());
    first.release();
    EXPECT_EQ(second.lock(name), Result::held);

    std::filesystem::create_directory(dir / "adir");
    for (const std::string& bad : {dir / "adir", dir / "missing/wn000.lck"}) {
        LockFile lock;
        EXPECT_EQ(lock.lock(bad), Result::failed) << bad;
        EXPECT_FALSE(lock.holding()) << bad;
    }
}

}  // namespace
}  // namespace dos
