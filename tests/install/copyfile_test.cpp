// The raw copy and the drive-letter patch on their own.
#include "install/copyfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/platform/dos/scratch.h"

namespace {

namespace fs = std::filesystem;

// Writes byte patterns to scratch files, then checks the offset a path search returns, the single
// byte a patch changes, and the result, bytes and permissions a copy leaves. The search and the
// patch take an IoPackage, while the copy works on two paths alone. The path text below is the
// target of the search; its length of 10 is given because the terminating zero is part of the
// match.
const std::string stored("c:\\varisk\0", 10);

TEST(FindInstallPath, FirstStoredPathAnywhereInTheFile) {
    struct Case {
        std::string label;
        std::string content;
        std::optional<std::int64_t> offset;
    };
    const std::string block(64 * 1024, 'x');
    // A match needs a letter, the fixed text and the zero byte. Across the block end, 65531 filler
    // bytes put five bytes of the path before offset 65536 and five after it. The ten-byte
    // look-alike must be passed over without losing the match that starts right behind it, at 10.
    const Case cases[] = {
        {"at the start", stored + "rest", 0},
        {"in the middle", "abc" + stored + "def", 3},
        {"at the end", "abc" + stored, 3},
        {"across a block end", block.substr(5) + stored + "tail", 64 * 1024 - 5},
        {"in the second block", block + block.substr(0, 100) + stored, 64 * 1024 + 100},
        {"other drive letters", "..E:\\varisk" + std::string(1, '\0'), 2},
        {"the first of two", "x" + stored + "y" + std::string("d:\\varisk\0", 10), 1},
        {"after a look-alike", std::string("c:\\variskz") + stored, 10},
        {"longer path only", "c:\\varisk\\hvlib" + std::string(1, '\0'), std::nullopt},
        {"no letter", std::string("9:\\varisk\0", 10), std::nullopt},
        {"cut at the end", "abc" + stored.substr(0, 9), std::nullopt},
        {"empty file", "", std::nullopt},
    };
    scratch::Directory dir;
    for (const Case& c : cases) {
        scratch::writeAll(dir.path() / "f", c.content);
        iopkg::IoPackage io;
        EXPECT_EQ(install::findInstallPath(io, dir / "f"), c.offset) << c.label;
    }
}

TEST(PatchInstallPath, WritesOnlyTheDriveLetter) {
    scratch::Directory dir;
    // The path starts at 70000 + 2 = 70002, beyond the first 64 KiB. The 0x1a and CR LF bytes
    // would expose text-mode handling, which may end a file early or change line ends.
    const std::string before = std::string(70000, '\x1a') + "\r\n" + stored + "\r\n\x1a end";
    for (char letter : {'e', 'E', 'c'}) {
        scratch::writeAll(dir.path() / "p", before);
        iopkg::IoPackage io;
        ASSERT_EQ(install::patchInstallPath(io, dir / "p", letter), install::PatchResult::done);
        std::string expected = before;
        expected[70002] = letter;
        EXPECT_EQ(scratch::readAll(dir.path() / "p"), expected) << letter;
    }
    // No match leaves the file untouched and returns a code, while a missing file throws.
    scratch::writeAll(dir.path() / "q", "no path");
    iopkg::IoPackage io;
    EXPECT_EQ(install::patchInstallPath(io, dir / "q", 'e'), install::PatchResult::pathNotFound);
    EXPECT_EQ(scratch::readAll(dir.path() / "q"), "no path");
    EXPECT_THROW(install::patchInstallPath(io, dir / "missing", 'e'), iopkg::IoError);
}

TEST(CopyFile, UntranslatedWithItsPermissions) {
    scratch::Directory dir;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, install::copyBlockSize,
                             2 * install::copyBlockSize, std::size_t{3000}}) {
        std::string content;
        for (std::size_t i = 0; i < size; ++i) content.push_back(static_cast<char>(i * 7 % 256));
        // Three bytes replace three, so the size under test stays the same.
        if (size > 2) content.replace(0, 3, "\r\n\x1a");
        scratch::writeAll(dir.path() / "src", content);
        fs::permissions(dir.path() / "src", fs::perms(0755));
        // For sizes 0 and 1 the old text is longer, so any of it left behind fails the comparison.
        scratch::writeAll(dir.path() / "dst", "old contents, longer than some sources");
        ASSERT_EQ(install::copyFile(dir / "src", dir / "dst"), install::CopyResult::done) << size;
        EXPECT_EQ(scratch::readAll(dir.path() / "dst"), content) << size;
        EXPECT_EQ(fs::status(dir.path() / "dst").permissions() & fs::perms::all, fs::perms(0755))
            << size;
    }
}

TEST(CopyFile, Failures) {
    scratch::Directory dir;
    scratch::writeAll(dir.path() / "src", "text");
    // The destination is left as an empty file even though the source cannot be opened.
    EXPECT_EQ(install::copyFile(dir / "missing", dir / "dst"),
              install::CopyResult::sourceOpenFailed);
    EXPECT_TRUE(fs::exists(dir.path() / "dst"));
    EXPECT_EQ(fs::file_size(dir.path() / "dst"), 0u);
    EXPECT_EQ(install::copyFile(dir / "src", dir / "no/such/dir"),
              install::CopyResult::destinationCreateFailed);
    fs::create_directory(dir.path() / "sub");
    EXPECT_EQ(install::copyFile(dir / "sub", dir / "dst2"), install::CopyResult::sourceOpenFailed);
    // A source is a regular file: a named pipe would wait for a writer, a device copy for ever.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(install::copyFile(dir / "fifo", dir / "dst3"), install::CopyResult::sourceOpenFailed);
    EXPECT_EQ(install::copyFile("/dev/zero", dir / "dst4"), install::CopyResult::sourceOpenFailed);
    // Writes to /dev/full fail for lack of space; the four source bytes make sure one is
    // attempted.
    if (fs::exists("/dev/full")) {
        fs::create_symlink("/dev/full", dir.path() / "full");
        EXPECT_EQ(install::copyFile(dir / "src", dir / "full"),
                  install::CopyResult::destinationWriteFailed);
    }
}

}  // namespace
