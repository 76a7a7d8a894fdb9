// examples/start, the README's first command after the build: it installs the distribution with
// the installer the first time (and again when the build has renewed it), then starts the
// installed environment on a demonstration program, or on the file it is given, edited where it
// is; a name the environment cannot hold is refused before anything is installed or started.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/dos/scratch.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& word) {
    std::string q = "'";
    for (const char c : word) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A build directory of its own, holding a copy of the distribution, for examples/start to
// install into and start from, headless.
class StartScript : public ::testing::Test {
protected:
    StartScript() {
        fs::create_directories(build());
        fs::copy(HV_DIST_DIR, build() / "dist", fs::copy_options::recursive);
    }

    fs::path root() const { return root_.path(); }
    fs::path build() const { return root() / "build"; }
    std::string out() const { return scratch::readAll(root() / "out"); }
    std::string screen() const { return scratch::readAll(root() / "screen"); }

    // Runs `examples/start ARGUMENT...` in `from` on the keys `keys`; its exit status.
    int start(const std::string& keys, const std::vector<std::string>& arguments = {},
              const fs::path& from = {}) {
        scratch::writeAll(root() / "keys", keys);
        std::string command = "cd " + quoted((from.empty() ? root() : from).string()) +
                              " && HV_BUILD_DIR=" + quoted(build().string()) +
                              " WENKEYS=" + quoted((root() / "keys").string()) +
                              " WENSCREEN=" + quoted((root() / "screen").string()) + " " +
                              quoted(HV_SOURCE_DIR "/examples/start");
        for (const std::string& a : arguments) command += " " + quoted(a);
        command += " > " + quoted((root() / "out").string()) + " 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    scratch::Directory root_;
};

const std::string installing = "Installing build/dist";

TEST_F(StartScript, InstallsOnceAndStartsTheDemonstrationProgram) {
    ASSERT_EQ(start("Q"), 0) << out();
    EXPECT_NE(out().find(installing), std::string::npos);
    EXPECT_NE(screen().find("{ primes: the prime numbers below 1000"), std::string::npos)
        << screen();
    EXPECT_TRUE(fs::exists(build() / "drives/c/varisk/hvdemo/primes.hv"));
    EXPECT_TRUE(fs::exists(build() / "drives/c/work/primes.hv"));

    ASSERT_EQ(start("Q"), 0) << out();
    EXPECT_EQ(out().find(installing), std::string::npos) << out();

    fs::last_write_time(build() / "dist/readme.hvc",
                        fs::file_time_type::clock::now() + std::chrono::seconds(10));
    ASSERT_EQ(start("Q"), 0) << out();
    EXPECT_NE(out().find(installing), std::string::npos) << out();

    // Help works at once: the help file of the installed tree is found.
    start("h");
    EXPECT_EQ(screen().find("?can't open"), std::string::npos) << screen();
    EXPECT_EQ(screen().find("?bad command"), std::string::npos) << screen();
}

// Each file is given as the shell gives it, from the directory `from` (under the scratch root);
// the environment appends a line and writes, so the file itself must change where it is.
TEST_F(StartScript, EditsTheNamedFileWhereItIs) {
    struct Case {
        const char* from;
        const char* argument;  // relative to `from`, or with `absolute` relative to the root
        bool absolute;
        const char* file;      // under the root
        const char* text;      // before the edit; null: the file does not exist yet
    };
    const Case cases[] = {
        {"", "own.hv", false, "own.hv", "{ own }\r\n"},
        {"user", "sub dir/with blanks.hv", false, "user/sub dir/with blanks.hv", "{ blanks }\r\n"},
        {"user/deep", "../up.hv", false, "user/up.hv", "{ up }\r\n"},
        {"user/deep", "elsewhere/abs file.hv", true, "elsewhere/abs file.hv", "{ abs }\r\n"},
        {"user", "build/drives/c/work/mine.hv", true, "build/drives/c/work/mine.hv",
         "{ in the drive tree }\r\n"},
        {"user", "new.hv", false, "user/new.hv", nullptr},
    };
    for (const char* dir : {"user/deep", "user/sub dir", "elsewhere", "build/drives/c/work"})
        fs::create_directories(root() / dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ": " + c.argument);
        if (c.text) scratch::writeAll(root() / c.file, c.text);
        const std::string argument = c.absolute ? (root() / c.argument).string() : c.argument;
        EXPECT_EQ(start(":$<Enter>aadded<Esc>wq", {argument}, root() / c.from), 0) << out();
        EXPECT_EQ(scratch::readAll(root() / c.file), std::string(c.text ? c.text : "") + "added\r\n");
    }
}

// Names the environment would read as another file (cut at 50 characters or at a character
// outside ASCII, a leading blank dropped, a \\ or a drive letter mapped, the null device), a
// directory, and a missing directory: refused with a reason, before anything is installed.
TEST_F(StartScript, RefusesNamesTheEnvironmentCannotHold) {
    fs::create_directories(root() / "user/dir");
    const std::string names[] = {
        "back\\slash.hv", "c:prog.hv", "NUL",          " lead.hv", "caf\xc3\xa9.hv",
        std::string(48, 'x') + ".hv",  "dir",          "missing/x.hv",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(start("Q", {name}, root() / "user"), 1) << out();
        EXPECT_NE(out().find("examples/start: "), std::string::npos) << out();
        EXPECT_FALSE(fs::exists(build() / "drives")) << out();
    }
    // 50 characters are held.
    const std::string longest = std::string(47, 'y') + ".hv";
    EXPECT_EQ(start(":$<Enter>aadded<Esc>wq", {longest}, root() / "user"), 0) << out();
    EXPECT_EQ(scratch::readAll(root() / "user" / longest), "added\r\n");
}

}  // namespace
