// File handle services on DOS names: transfers, seeks, failures, names on drives.
#include "platform/dos/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/platform/dos/scratch.h"

namespace {

namespace fs = std::filesystem;

// Exercises the file services through DOS names and checks the outcome on the host side, with the
// scratch helpers and std::filesystem, so that a mistake in name mapping cannot hide behind
// itself. Handles are plain integers: zero or more is open, -1 is failure, and each one opened is
// closed again by its test. The fixture makes a scratch directory current and puts the drive tree
// beneath it, so plain names and names with a drive letter both end up inside it.
class Files : public ::testing::Test {
protected:
    scratch::Directory dir;
    scratch::WorkingDirectory cwd{dir.path()};
    scratch::Env drives{"HVDRIVES", dir / "drives"};
};

TEST_F(Files, WriteSeekReadThroughADriveName) {
    // Made beforehand because createFile does not create missing directories, as the "nodir" case
    // further down shows.
    fs::create_directories(dir.path() / "drives" / "c" / "sub");
    const int out = dos::createFile("C:\\sub\\f.dat");
    ASSERT_GE(out, 0);
    EXPECT_EQ(dos::writeFile(out, "0123456789", 10), 10);
    EXPECT_TRUE(dos::closeFile(out));
    EXPECT_EQ(scratch::readAll(dir.path() / "drives/c/sub/f.dat"), "0123456789");

    const int in = dos::openFile("c:\\sub\\f.dat", dos::Access::read);
    ASSERT_GE(in, 0);
    char buffer[16] = {};
    // Seeks return the new position from the start. Reading 3 bytes at 4 gives "456"; 2 before the
    // end of 10 bytes is 8, which leaves 2 bytes for a request of 16. The next read returns 0,
    // which means the end and not an error.
    EXPECT_EQ(dos::seekFile(in, 4, dos::SeekFrom::start), 4);
    EXPECT_EQ(dos::readFile(in, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(dos::seekFile(in, -2, dos::SeekFrom::end), 8);
    EXPECT_EQ(dos::readFile(in, buffer, sizeof buffer), 2);  // short only at the end
    EXPECT_EQ(dos::readFile(in, buffer, sizeof buffer), 0);
    EXPECT_TRUE(dos::closeFile(in));
}

TEST_F(Files, ReadWriteAndWriteAccess) {
    scratch::writeAll(dir.path() / "f", "abcdef");
    const int both = dos::openFile("f", dos::Access::readWrite);
    ASSERT_GE(both, 0);
    // Opening for both keeps the contents, so one byte written at position 2 replaces just the
    // 'c'.
    EXPECT_EQ(dos::seekFile(both, 2, dos::SeekFrom::start), 2);
    EXPECT_EQ(dos::writeFile(both, "X", 1), 1);
    dos::closeFile(both);
    EXPECT_EQ(scratch::readAll(dir.path() / "f"), "abXdef");

    // Opening for writing alone empties an existing file, even when nothing is written before the
    // close.
    const int emptied = dos::openFile("f", dos::Access::write);
    ASSERT_GE(emptied, 0);
    dos::closeFile(emptied);
    EXPECT_EQ(scratch::readAll(dir.path() / "f"), "");
}

TEST_F(Files, FailuresAreReported) {
    fs::create_directory(dir.path() / "adir");
    struct Case {
        const char* name;
        dos::Access access;
        int error;
    };
    // On POSIX a directory can be opened for reading, so EISDIR takes a check beyond the open
    // itself. Write access creates a missing file but not a missing directory, hence ENOENT for
    // "nodir\\f".
    const Case cases[] = {
        {"missing", dos::Access::read, ENOENT},   {"missing", dos::Access::readWrite, ENOENT},
        {"nodir\\f", dos::Access::write, ENOENT}, {"adir", dos::Access::read, EISDIR},
        {"q:\\f", dos::Access::write, ENOENT},  // no directory for drive q
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that an error left by the one before cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(dos::openFile(c.name, c.access), -1) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
    char byte;
    // -1 is what a failed open returns, so passing it on unchecked gives another failure.
    EXPECT_EQ(dos::readFile(-1, &byte, 1), -1);
    EXPECT_EQ(dos::writeFile(-1, &byte, 1), -1);
    EXPECT_EQ(dos::seekFile(-1, 0, dos::SeekFrom::start), -1);
    EXPECT_FALSE(dos::deleteFile("missing"));
    // The name maps to /dev/null, and deleting it has to be refused rather than passed on to the
    // host.
    EXPECT_FALSE(dos::deleteFile("nul"));
    EXPECT_FALSE(dos::renameFile("missing", "other"));
}

TEST_F(Files, NullDeviceSwallowsWritesAndReadsEmpty) {
    const int out = dos::createFile("NUL:");
    ASSERT_GE(out, 0);
    EXPECT_EQ(dos::writeFile(out, "abc", 3), 3);
    dos::closeFile(out);
    const int in = dos::openFile("nul", dos::Access::read);
    ASSERT_GE(in, 0);
    char byte;
    EXPECT_EQ(dos::readFile(in, &byte, 1), 0);
    dos::closeFile(in);
    EXPECT_TRUE(fs::exists("/dev/null"));
}

TEST_F(Files, NamesDeleteRenameDirectories) {
    scratch::writeAll(dir.path() / "a", "A");
    scratch::writeAll(dir.path() / "b", "B");
    EXPECT_TRUE(dos::fileExists("a"));
    EXPECT_TRUE(dos::renameFile("a", "b"));  // replaces b
    EXPECT_FALSE(dos::fileExists("a"));
    EXPECT_EQ(scratch::readAll(dir.path() / "b"), "A");
    EXPECT_TRUE(dos::deleteFile("b"));
    EXPECT_FALSE(dos::fileExists("b"));

    EXPECT_TRUE(dos::makeDirectory("new"));
    EXPECT_FALSE(dos::makeDirectory("new"));  // exists already
    EXPECT_TRUE(dos::makeDirectory("new\\inner"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "new" / "inner"));
    EXPECT_FALSE(dos::makeDirectory("x\\y"));  // parent missing
}

TEST_F(Files, ModificationTimes) {
    EXPECT_FALSE(dos::modificationTime("missing").has_value());
    scratch::writeAll(dir.path() / "old", "");
    scratch::writeAll(dir.path() / "new", "");
    const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(dir.path() / "old", earlier);
    const auto oldTime = dos::modificationTime("old");
    const auto newTime = dos::modificationTime("new");
    ASSERT_TRUE(oldTime && newTime);
    // The files are an hour, 3600 seconds, apart; asking for more than 3500 leaves room for clock
    // differences. Times are in nanoseconds, and the product, 3.5e12, does not fit in 32 bits,
    // hence the 64-bit operand.
    EXPECT_GT(*newTime - *oldTime, std::int64_t{3500} * 1000000000);
}

}  // namespace

// Both rules on one set of names: an existing file under two spellings and a hard link, two new
// names in one directory, the null device, a directory and a missing directory.
TEST_F(Files, SameFileByRule) {
    scratch::writeAll(dir.path() / "a.hv", "x");
    scratch::writeAll(dir.path() / "b.hv", "y");
    // A hard link is the same file under an unrelated name, so comparing names alone would miss
    // it.
    fs::create_hard_link(dir.path() / "a.hv", dir.path() / "link.hv");
    fs::create_directories(dir.path() / "sub");
    struct Case {
        const char* first;
        const char* second;
        bool nameOrFile;
        bool outputs;
    };
    // The default rule accepts equal names or one existing file behind both, so "new.tok" and
    // ".\\new.tok" differ as long as neither exists. The outputs rule matches those two, because
    // both would be created at the same place. It rejects even equal names for the null device, a
    // directory or a file in a missing directory.
    const Case cases[] = {
        {"a.hv", "a.hv", true, true},
        {"a.hv", ".\\a.hv", true, true},
        {"a.hv", "link.hv", true, true},
        {"a.hv", "b.hv", false, false},
        {"new.tok", "new.tok", true, true},
        {"new.tok", ".\\new.tok", false, true},
        {"new.tok", "new.ids", false, false},
        {"nul", "nul", true, false},
        {"sub", "sub", true, false},
        {"sub", ".\\sub", true, false},
        {"none\\x.tok", "none\\x.tok", true, false},
        {"", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " ~ " + c.second);
        EXPECT_EQ(dos::sameFile(c.first, c.second), c.nameOrFile);
        EXPECT_EQ(dos::sameFile(c.first, c.second, dos::SameFileRule::outputs), c.outputs);
    }
}
