// The stand-ins rm.com and cp.com, started the way the environment starts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos/child.h"
#include "tests/platform/dos/scratch.h"

namespace {

namespace fs = std::filesystem;

// Runs rm and cp command lines through dos::runProgram and checks the exit status, the error text
// and the files left behind. Each test gets its own scratch directory, which is both the current
// directory and, under drives/c, the place of drive C:. The command lines name files either
// relative to the one or by DOS path on the other, while the checks read the same files through
// host paths.
class Drivers : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir.path() / "drives" / "c" / "tmp"); }
    fs::path drive(const std::string& name) { return dir.path() / "drives" / "c" / name; }

    // Declared first because the members below take their paths from it; destruction runs in
    // reverse, so the directory outlives them.
    scratch::Directory dir;
    scratch::WorkingDirectory cwd{dir.path()};
    scratch::Env drives{"HVDRIVES", dir / "drives"};
    scratch::Env path{"PATH", HV_BIN_DIR};
};

TEST_F(Drivers, Remove) {
    struct Case {
        const char* line;
        // A name ending in "/" stands for a directory, here and in the expected list.
        std::vector<const char*> present;  // files in the current directory beforehand
        int status;
        std::vector<const char*> left;
    };
    const Case cases[] = {
        {"rm -f a > nul: 2>&1", {"a", "b"}, 0, {"b"}},
        {"rm -f a b > nul: 2>&1", {"a", "b"}, 0, {}},
        {"rm -f missing a > nul: 2>&1", {"a"}, 0, {}},
        {"rm -f > nul: 2>&1", {"a"}, 0, {"a"}},
        {"rm missing 2> err", {}, 1, {"err"}},
        {"rm a missing 2> err", {"a"}, 1, {"err"}},
        {"rm -x a 2> err", {"a"}, 1, {"a", "err"}},
        {"rm -f sub 2> err", {"sub/"}, 1, {"err", "sub/"}},  // a directory is not removed
    };
    for (const Case& c : cases) {
        // Each case starts from its own files only; the drives directory stays because HVDRIVES
        // points into it.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "drives") fs::remove_all(entry.path());
        for (std::string name : c.present) {
            if (name.back() == '/')
                fs::create_directory(dir.path() / name.substr(0, name.size() - 1));
            else
                scratch::writeAll(dir.path() / name, "x");
        }
        EXPECT_EQ(dos::runProgram(c.line), c.status) << c.line;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            std::string name = entry.path().filename().string();
            if (name == "drives") continue;
            left.push_back(entry.is_directory() ? name + "/" : name);
        }
        // Directory iteration has no fixed order, so the names are sorted, and the expected lists
        // must be written in sorted order.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, std::vector<std::string>(c.left.begin(), c.left.end())) << c.line;
        // The failing cases are the ones that send standard error to err, which is why err also
        // appears among their expected files.
        if (c.status != 0) {
            EXPECT_NE(scratch::readAll(dir.path() / "err"), "") << c.line;
        }
    }
}

TEST_F(Drivers, RemoveTheWorkFilesOnADrive) {
    scratch::writeAll(drive("tmp/wn000.k"), "k");
    scratch::writeAll(drive("tmp/wn000.exe"), "e");
    EXPECT_EQ(dos::runProgram("rm -f C:\\tmp\\wn000.k C:\\tmp\\wn000.exe > nul: 2>&1"), 0);
    EXPECT_TRUE(fs::is_empty(drive("tmp")));
}

TEST_F(Drivers, CopyKeepsBytesAndPermissions) {
    std::string program;
    // The bytes run from 0 to 250 and repeat, so the data holds NUL, line ends and Ctrl-Z (26). As
    // 251 is odd, the pattern does not line up with power-of-two blocks, and a lost or repeated
    // block would show.
    for (int i = 0; i < 200000; ++i) program += static_cast<char>(i % 251);
    scratch::writeAll(drive("prog.exe"), program);
    fs::permissions(drive("prog.exe"), fs::perms::owner_all);
    EXPECT_EQ(dos::runProgram("cp c:\\prog.exe c:\\tmp\\wn000.exe > nul: 2>&1"), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print 200000 bytes twice.
    EXPECT_TRUE(scratch::readAll(drive("tmp/wn000.exe")) == program);
    EXPECT_NE(fs::status(drive("tmp/wn000.exe")).permissions() & fs::perms::owner_exec,
              fs::perms::none);

    // Five bytes go over 200000, so a copy that did not truncate the target would leave an old
    // tail behind.
    scratch::writeAll(drive("tmp/wn000.exe"), "newer");  // over an existing file
    EXPECT_EQ(dos::runProgram("cp c:\\tmp\\wn000.exe c:\\prog.exe > nul: 2>&1"), 0);
    EXPECT_EQ(scratch::readAll(drive("prog.exe")), "newer");
}

TEST_F(Drivers, CopyFailures) {
    scratch::writeAll(dir.path() / "src", "source");
    fs::create_directory(dir.path() / "adir");
    struct Case {
        const char* line;
        const char* untouched;  // a file that must keep "source"
    };
    // Covers a missing source, a missing target directory, a file copied onto itself under two
    // spellings, too few and too many names, and a directory on either side.
    const Case cases[] = {
        {"cp missing dst 2> err", nullptr}, {"cp src nodir\\dst 2> err", "src"},
        {"cp src src 2> err", "src"},       {"cp src .\\src 2> err", "src"},
        {"cp src 2> err", "src"},           {"cp src a b 2> err", "src"},
        {"cp adir dst 2> err", nullptr},    {"cp src adir 2> err", "src"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(dos::runProgram(c.line), 0) << c.line;
        EXPECT_NE(scratch::readAll(dir.path() / "err"), "") << c.line;
        // A refused copy must not leave an empty or partial target either.
        EXPECT_FALSE(fs::exists(dir.path() / "dst")) << c.line;
        if (c.untouched) {
            EXPECT_EQ(scratch::readAll(dir.path() / c.untouched), "source") << c.line;
        }
    }
    // On Linux /dev/full can be opened but refuses written data as if the disk were full, so the
    // failure comes after the opening step.
    EXPECT_NE(dos::runProgram("cp src /dev/full 2> err"), 0);  // a failed write
    EXPECT_NE(scratch::readAll(dir.path() / "err"), "");
}

}  // namespace
