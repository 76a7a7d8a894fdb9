// The stand-ins rm.com and cp.com, started the way the environment starts them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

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

// While it lives, opens the named pipe for a moment from each side, again and again: a copy that
// waits in the pipe for a partner then gets one and ends, so that a fault fails the test instead
// of hanging it. Its thread blocks every signal, so that the end of a child is still noticed by
// the thread that waits for it.
class PipePartner {
public:
    explicit PipePartner(std::string path) : path_(std::move(path)) {
        sigset_t all;
        sigset_t old;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &old);
        thread_ = std::thread([this] {
            while (!done_) {
                for (const int side : {O_WRONLY, O_RDONLY}) {
                    const int handle = ::open(path_.c_str(), side | O_NONBLOCK | O_CLOEXEC);
                    if (handle >= 0) ::close(handle);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    ~PipePartner() {
        done_ = true;
        thread_.join();
    }
    PipePartner(const PipePartner&) = delete;
    PipePartner& operator=(const PipePartner&) = delete;

private:
    std::string path_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// cp into a directory that every user may write (mode 1777, like a shared temporary directory),
// where another user may have planted links and files. Neither a link nor another user's file
// is ever written, and a source that is not a regular file is never read.
TEST_F(Drivers, CopyInASharedDirectory) {
    constexpr uid_t otherUser = 65534;
    const bool root = ::geteuid() == 0;  // only root can hand a file to another user
    scratch::Directory home;             // the user's own files, outside the shared directory
    const fs::path victim = home.path() / "secret";
    const fs::path unmade = home.path() / "new";
    struct Case {
        const char* line;
        int status;
        const char* message;  // standard error
        const char* copy;     // what the file "copy" holds afterwards; nullptr: absent
        const char* own;      // what the user's file "own" holds afterwards
    };
    const Case cases[] = {
        {"cp fifo copy 2> err", 1, "cp: cannot open fifo: not a regular file\n", nullptr,
         "own text"},
        // A write to /dev/full fails at once if the endless device is read at all.
        {"cp /dev/zero /dev/full 2> err", 1, "cp: cannot open /dev/zero: not a regular file\n",
         nullptr, "own text"},
        {"cp src link 2> err", 1, "cp: refusing to write link: it is a symbolic link\n", nullptr,
         "own text"},
        {"cp src dangling 2> err", 1, "cp: refusing to write dangling: it is a symbolic link\n",
         nullptr, "own text"},
        {"cp src theirs 2> err", 1, "cp: refusing to write theirs: it belongs to another user\n",
         nullptr, "own text"},
        {"cp src fifo 2> err", 1, "cp: refusing to write fifo: it is not a regular file\n", nullptr,
         "own text"},
        {"cp src copy 2> err", 0, "", "source", "own text"},
        {"cp src own 2> err", 0, "", nullptr, "source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const bool othersFile = std::string(c.line).find("theirs") != std::string::npos;
        if (othersFile && !root) continue;  // there is no other user's file to write
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "drives") fs::remove_all(entry.path());
        fs::remove(unmade);
        fs::permissions(dir.path(), fs::perms::all | fs::perms::sticky_bit);
        scratch::writeAll(victim, "victim's text");
        fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
        scratch::writeAll(dir.path() / "src", "source");
        scratch::writeAll(dir.path() / "own", "own text");
        fs::create_symlink(victim, dir.path() / "link");
        fs::create_symlink(unmade, dir.path() / "dangling");
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
        if (root) {
            scratch::writeAll(dir.path() / "theirs", "theirs");
            ASSERT_EQ(::chown((dir / "theirs").c_str(), otherUser, otherUser), 0);
            fs::permissions(dir.path() / "theirs", fs::perms::all);
        }

        int status;
        {
            const PipePartner partner(dir / "fifo");
            status = dos::runProgram(c.line);
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(scratch::readAll(dir.path() / "err"), c.message);
        EXPECT_EQ(scratch::readAll(victim), "victim's text");
        EXPECT_FALSE(fs::exists(unmade));
        EXPECT_EQ(scratch::readAll(dir.path() / "src"), "source");
        EXPECT_EQ(scratch::readAll(dir.path() / "own"), c.own);
        EXPECT_TRUE(fs::is_symlink(dir.path() / "link"));
        EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling"));
        EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
        if (c.copy) {
            EXPECT_EQ(scratch::readAll(dir.path() / "copy"), c.copy);
        } else {
            EXPECT_FALSE(fs::exists(dir.path() / "copy"));
        }
        if (root) {
            EXPECT_EQ(scratch::readAll(dir.path() / "theirs"), "theirs");
        }
    }
}

}  // namespace
