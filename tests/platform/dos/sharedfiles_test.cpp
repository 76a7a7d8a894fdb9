// Files in a directory that other users share: the ownership check, creation that never goes
// through a link, replacement and lock files that refuse links and other users' files. Another
// user's file is made by handing a file to the uid "nobody" has; that needs root, and those
// rows are left out otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/dos/files.h"
#include "platform/dos/lockfile.h"
#include "platform/dos/replacefile.h"
#include "tests/platform/dos/scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t otherUser = 65534;

class SharedDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(dir.path(), fs::perms::all | fs::perms::sticky_bit);
        scratch::writeAll(victim, "victim's text");
        fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
    }
    // Whether files of another user can be made here.
    static bool root() { return ::geteuid() == 0; }
    // A regular file of another user's in the shared directory.
    void othersFile(const std::string& name) {
        scratch::writeAll(dir.path() / name, "theirs");
        ASSERT_EQ(::chown((dir / name).c_str(), otherUser, otherUser), 0);
        fs::permissions(dir.path() / name, fs::perms::all);
    }
    void link(const std::string& name, const std::string& target) {
        fs::create_symlink(target, dir.path() / name);
    }
    bool victimIntact() { return scratch::readAll(victim) == "victim's text"; }

    scratch::Directory dir;
    scratch::Directory home;  // the victim's own directory, not shared
    std::string victim = home / "secret";
    scratch::WorkingDirectory cwd{dir.path()};
};

TEST_F(SharedDirectory, OwnershipCheck) {
    scratch::writeAll(dir.path() / "mine", "x");
    link("link", "mine");
    link("dangling", home / "new");
    fs::create_directory(dir.path() / "adir");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    struct Case {
        const char* name;
        bool free;
    };
    const Case cases[] = {
        {"absent", true},    {"mine", true},  {"link", false},
        {"dangling", false}, {"adir", false}, {"fifo", false},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::absentOrOwnFile(c.name), c.free) << c.name;
    if (root()) {
        othersFile("theirs");
        EXPECT_FALSE(dos::absentOrOwnFile("theirs"));
    }
}

// A redirection target: created exclusively when new, emptied when a regular file of this
// user's, never through a link (whose target stays as it was, or is not made), never waiting
// on a pipe, never another user's file.
TEST_F(SharedDirectory, CreationWithoutLinks) {
    scratch::writeAll(dir.path() / "old", "old text");
    link("link", victim);
    link("dangling", home / "made");
    fs::create_directory(dir.path() / "adir");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);  // a partner waits
    ASSERT_GE(reader, 0);
    struct Case {
        const char* name;
        bool opened;
    };
    const Case cases[] = {
        {"new", true},       {"old", true},   {"nul:", true},  {"link", false},
        {"dangling", false}, {"adir", false}, {"fifo", false},
    };
    for (const Case& c : cases) {
        const int handle = dos::createWithoutLinks(c.name);
        EXPECT_EQ(handle >= 0, c.opened) << c.name;
        if (handle < 0) continue;
        EXPECT_EQ(dos::writeFile(handle, "out", 3), 3) << c.name;
        dos::closeFile(handle);
    }
    ::close(reader);
    if (root()) {
        othersFile("theirs");
        EXPECT_EQ(dos::createWithoutLinks("theirs"), -1);
        EXPECT_EQ(scratch::readAll(dir.path() / "theirs"), "theirs");
    }
    EXPECT_EQ(scratch::readAll(dir.path() / "new"), "out");
    EXPECT_EQ(scratch::readAll(dir.path() / "old"), "out");
    EXPECT_TRUE(victimIntact());
    EXPECT_FALSE(fs::exists(home / "made"));
}

// A work file is replaced only when it is this user's own regular file or not there yet.
TEST_F(SharedDirectory, ReplacementRefusingLinks) {
    link("link", victim);
    link("dangling", home / "made");
    scratch::writeAll(dir.path() / "mine", "old");
    if (root()) othersFile("theirs");
    struct Case {
        const char* name;
        bool written;
    };
    const Case cases[] = {
        {"new", true}, {"mine", true}, {"link", false}, {"dangling", false}, {"theirs", false},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "theirs" && !root()) continue;
        dos::ReplacingFile file;
        const bool written =
            file.open(c.name, dos::Links::refuse) && file.write("new text") && file.commit();
        EXPECT_EQ(written, c.written) << c.name;
    }
    EXPECT_EQ(scratch::readAll(dir.path() / "mine"), "new text");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
    EXPECT_TRUE(victimIntact());
    EXPECT_FALSE(fs::exists(home / "made"));
    if (root()) {
        EXPECT_EQ(scratch::readAll(dir.path() / "theirs"), "theirs");
    }

    // Any other file may still be written through its link, as the user named it.
    dos::ReplacingFile file;
    EXPECT_TRUE(file.open("link") && file.write("through the link") && file.commit());
    EXPECT_EQ(scratch::readAll(victim), "through the link");
}

TEST_F(SharedDirectory, LockFilesOfOthersOrLinksAreNotTaken) {
    link("link.lck", home / "made.lck");
    dos::LockFile lock;
    EXPECT_EQ(lock.lock("link.lck"), dos::LockFile::Result::failed);
    EXPECT_FALSE(fs::exists(home / "made.lck"));
    if (root()) {
        othersFile("theirs.lck");
        EXPECT_EQ(lock.lock("theirs.lck"), dos::LockFile::Result::failed);
    }
    EXPECT_EQ(lock.lock("mine.lck"), dos::LockFile::Result::held);
}

}  // namespace
