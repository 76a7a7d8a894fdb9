// The installer as a program: its dialogue through standard input in a scratch drive tree, and
// the distribution the build lays out, installed and checked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>

#include "install/copyfile.h"
#include "tests/install/distfixture.h"

namespace {

namespace fs = std::filesystem;
using installtest::hostName;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the installer in `from` on `input`, with the drive tree `drives`.
Outcome runInstall(const fs::path& from, const fs::path& drives, const std::string& input) {
    const fs::path io = drives.parent_path();
    scratch::writeAll(io / "in", input);
    const std::string command = "cd '" + from.string() + "' && HVDRIVES='" + drives.string() +
                                "' '" HV_BIN_DIR "/install' < '" + (io / "in").string() + "' > '" +
                                (io / "out").string() + "' 2> '" + (io / "err").string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, scratch::readAll(io / "out"),
            scratch::readAll(io / "err")};
}

class InstallProgram : public ::testing::Test {
protected:
    InstallProgram() {
        fs::create_directories(drives() / "c");
        fs::create_directories(drives() / "e");
        installtest::makeDistribution(floppy(), false);
    }
    fs::path drives() const { return root_.path() / "drives"; }
    fs::path floppy() const { return root_.path() / "a"; }
    Outcome run(const std::string& input) { return runInstall(floppy(), drives(), input); }

private:
    scratch::Directory root_;
};

TEST_F(InstallProgram, DialogueOnStandardInput) {
    // Carriage returns before the line ends are dropped; a reply longer than a line is refused
    // once; lower-case answers count.
    const Outcome r = run("c:\r\n" + std::string(300, 'c') + "\ne\r\nn\n\n\ny\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    std::size_t refusals = 0;
    for (std::size_t at = r.out.find("followed by \"return\""); at != std::string::npos;
         at = r.out.find("followed by \"return\"", at + 1))
        ++refusals;
    EXPECT_EQ(refusals, 2u) << r.out;
    EXPECT_NE(r.out.find("These may not work correctly on your machine.\n"), std::string::npos);
    EXPECT_NE(r.out.find("Installing demonstration programs in e:\\varisk\\hvdemo\n"),
              std::string::npos);
    EXPECT_TRUE(r.out.ends_with("\nInstallation complete.\n")) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    const std::string wen = scratch::readAll(drives() / "e/varisk/wen.exe");
    ASSERT_GT(wen.size(), installtest::madePathOffset);
    EXPECT_EQ(wen.substr(installtest::madePathOffset, 10), std::string("e:\\varisk\0", 10));
}

TEST_F(InstallProgram, FailuresEndWithStatusOne) {
    struct Case {
        std::string label;
        std::string input;
        std::string tail;
    };
    const Case cases[] = {
        {"input ends at the drive", "c:\n", "\nNo more input: the installation is stopped.\n"},
        {"input ends without a line end", "c\nI",
         "\nNo more input: the installation is stopped.\n"},
        {"existing directory", "c\nI\n\n\nn\n",
         "Cannot create directory: c:\\varisk\nEither the directory exists or there is not room "
         "for\nthe directory.\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.input);
        EXPECT_EQ(r.status, 1) << c.label;
        EXPECT_TRUE(r.out.ends_with(c.tail)) << c.label << "\n" << r.out;
    }
    // The second case ran to the end of its input after installing the first files.
    EXPECT_TRUE(fs::exists(drives() / "c/varisk/wen.exe"));
}

// The distribution the build makes: every file the installer copies is on its diskette, in
// build/diskettes and in build/dist.
TEST(Distribution, HoldsEveryFileOnItsDiskette) {
    for (install::Step step : installtest::allSteps) {
        const fs::path diskette =
            fs::path(HV_DISKETTES_DIR) / ("disk" + std::to_string(installtest::disketteOf(step)));
        for (const install::DistFile& file : install::distributionStep(step)) {
            for (std::string_view source : {file.pcSource, file.tiSource}) {
                if (source.empty()) continue;
                EXPECT_TRUE(fs::is_regular_file(diskette / hostName(source))) << source;
                EXPECT_TRUE(fs::is_regular_file(fs::path(HV_DIST_DIR) / hostName(source)))
                    << source;
            }
        }
    }
    EXPECT_TRUE(fs::exists(fs::path(HV_DISKETTES_DIR) / "disk2/disk2"));
    EXPECT_TRUE(fs::exists(fs::path(HV_DISKETTES_DIR) / "disk3/disk3"));
    EXPECT_FALSE(fs::exists(fs::path(HV_DISKETTES_DIR) / "disk1/disk2"));
    EXPECT_FALSE(fs::exists(fs::path(HV_DISKETTES_DIR) / "disk2/disk3"));
    // The environment carries exactly one stored install path, the one patched.
    for (const char* program : {"pcwen.exe", "tiwen.exe"}) {
        const std::string bytes = scratch::readAll(fs::path(HV_DIST_DIR) / program);
        const std::string stored("c:\\varisk\0", 10);
        const std::size_t first = bytes.find(stored);
        EXPECT_NE(first, std::string::npos) << program;
        EXPECT_EQ(bytes.find(stored, first + 1), std::string::npos) << program;
    }
}

// The built distribution installed for real on drive e, and what it installed put to use:
// the patched programs name drive e, the installed lexgram passes the demonstration programs
// with the installed include files, and the installed reflow lays them out without a
// diagnostic.
TEST(Distribution, InstallsAndWorks) {
    scratch::Directory root;
    fs::create_directories(root.path() / "drives/e");
    const Outcome r = runInstall(HV_DIST_DIR, root.path() / "drives", "e\nI\n\n\ny\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const fs::path dir = root.path() / "drives/e/varisk";
    for (const char* program : {"wen.exe", "hvc.com", "hvp.com"}) {
        const std::string bytes = scratch::readAll(dir / program);
        EXPECT_NE(bytes.find(std::string("e:\\varisk\0", 10)), std::string::npos) << program;
        EXPECT_EQ(bytes.find(std::string("c:\\varisk\0", 10)), std::string::npos) << program;
        EXPECT_EQ(fs::status(dir / program).permissions() & fs::perms::owner_exec,
                  fs::perms::owner_exec)
            << program;
    }
    for (const char* demo : {"primes.hv", "buffer.hv"}) {
        const std::string command = "cd '" + root.path().string() + "' && '" +
                                    (dir / "hvlib/lexgram.exe").string() + "' '" +
                                    (dir / "hvdemo" / demo).string() + "' t.tok t.ids -I '" +
                                    (dir / "hvincl").string() + "/' > lexgram.out 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0)
            << demo << ": " << scratch::readAll(root.path() / "lexgram.out");
        const std::string check = "cd '" + root.path().string() + "' && '" +
                                  (dir / "hvlib/semantic.exe").string() +
                                  "' t.tok t.ids t.chk > semantic.out 2>&1";
        EXPECT_EQ(std::system(check.c_str()), 0)
            << demo << ": " << scratch::readAll(root.path() / "semantic.out");
        const std::string paragraph =
            "cd '" + root.path().string() + "' && '" + (dir / "hvlib/reflow.exe").string() + "' '" +
            (dir / "hvdemo" / demo).string() + "' -n77 > reflow.out 2> reflow.err";
        EXPECT_EQ(std::system(paragraph.c_str()), 0) << demo;
        EXPECT_EQ(scratch::readAll(root.path() / "reflow.err"), "") << demo;
        EXPECT_EQ(scratch::readAll(root.path() / "reflow.out").find("Line "), std::string::npos)
            << demo << ": " << scratch::readAll(root.path() / "reflow.out");
    }
}

// The README's first command after the build: examples/start installs the distribution with
// the installer the first time, starts the installed environment on a demonstration program,
// and installs again only when the distribution has been renewed.
TEST(StartCommand, InstallsOnceAndStartsTheInstalledEnvironment) {
    scratch::Directory build;
    const fs::path dist = build.path() / "dist";
    fs::copy(HV_DIST_DIR, dist, fs::copy_options::recursive);
    const fs::path out = build.path() / "out";
    const fs::path screen = build.path() / "screen";
    auto start = [&](const std::string& keys) {
        scratch::writeAll(build.path() / "keys", keys);
        const std::string command = "HV_BUILD_DIR='" + build.path().string() + "' WENKEYS='" +
                                    (build.path() / "keys").string() + "' WENSCREEN='" +
                                    screen.string() + "' '" HV_SOURCE_DIR "/examples/start' > '" +
                                    out.string() + "' 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    const std::string installing = "Installing build/dist";

    ASSERT_EQ(start("Q"), 0) << scratch::readAll(out);
    EXPECT_NE(scratch::readAll(out).find(installing), std::string::npos);
    EXPECT_NE(scratch::readAll(screen).find("{ primes: the prime numbers below 1000"),
              std::string::npos)
        << scratch::readAll(screen);
    const fs::path varisk = build.path() / "drives/c/varisk";
    EXPECT_TRUE(fs::exists(varisk / "hvdemo/primes.hv"));
    EXPECT_TRUE(fs::exists(build.path() / "drives/c/work/primes.hv"));

    ASSERT_EQ(start("Q"), 0) << scratch::readAll(out);
    EXPECT_EQ(scratch::readAll(out).find(installing), std::string::npos) << scratch::readAll(out);

    fs::last_write_time(dist / "readme.hvc",
                        fs::file_time_type::clock::now() + std::chrono::seconds(10));
    ASSERT_EQ(start("Q"), 0) << scratch::readAll(out);
    EXPECT_NE(scratch::readAll(out).find(installing), std::string::npos) << scratch::readAll(out);

    // Help works at once: the help file of the installed tree is found.
    start("h");
    EXPECT_EQ(scratch::readAll(screen).find("?can't open"), std::string::npos)
        << scratch::readAll(screen);
    EXPECT_EQ(scratch::readAll(screen).find("?bad command"), std::string::npos)
        << scratch::readAll(screen);
}

}  // namespace
