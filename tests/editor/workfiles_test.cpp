// The work files in a temporary directory: numbers passed over when another user has planted
// links or files there, and a temporary directory that does not exist. Headless runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "headless.h"

namespace editor {
namespace {

using testing::DriveTree;
using testing::Screen;
namespace fs = std::filesystem;

constexpr uid_t otherUser = 65534;

bool showsError(const Screen& s, const std::string& message) {
    return s.rows[22].ends_with(message);
}

// Runs `plant` as another user when this test runs as root (in a child that gives up root),
// else as this user: the links it leaves are then this user's, which passes them over too.
void asAnotherUser(const std::function<void()>& plant) {
    if (::geteuid() != 0) {
        plant();
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(otherUser) != 0 || ::setuid(otherUser) != 0) ::_exit(2);
        plant();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "planting failed";
}

// A temporary directory all users may write (mode 1777). The lock and links another user made
// for wn000 and a link alone for wn001 make this run pass both numbers over: the file the link
// names is not touched, the file a link names that does not exist is not made, and the run's
// work files are wn002's.
TEST(WorkFiles, PlantedLinksInASharedTemporaryDirectory) {
    DriveTree tree;
    const std::string tmp = tree.root() + "/drives/c/varisk/tmp/";
    for (const std::string& d : {tree.root(), tree.root() + "/drives", tree.root() + "/drives/c",
                                 tree.root() + "/drives/c/varisk"})
        fs::permissions(d, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
    tree.write("a.hv", "one\r\ntwo\r\n");
    tree.write("secret", "the victim's own\r\n");
    fs::permissions(tree.path("secret"), fs::perms::owner_read | fs::perms::owner_write);
    const std::string secret = tree.path("secret");
    const std::string made = tree.path("made");

    asAnotherUser([&] {
        std::error_code e;
        if (::close(::creat((tmp + "wn000.lck").c_str(), 0666)) != 0) ::_exit(3);
        fs::create_symlink(secret, tmp + "wn000.hv", e);
        fs::create_symlink(made, tmp + "wn000.err", e);
        fs::create_symlink(secret, tmp + "wn001.err", e);
        if (e) ::_exit(4);
    });

    for (const char* keys : {"C", "P", "S", "L"}) {
        const Screen s = tree.run("pcwen", {"a.hv"}, keys);
        EXPECT_EQ(s.text(0), "one") << keys << "\n" << s.dump();
        EXPECT_EQ(tree.read("secret"), "the victim's own\r\n") << keys;
        EXPECT_FALSE(fs::exists(made)) << keys;
        EXPECT_TRUE(fs::is_symlink(tmp + "wn000.hv")) << keys;
        EXPECT_TRUE(fs::exists(tmp + "wn002.lck")) << keys;
        EXPECT_TRUE(fs::is_symlink(tmp + "wn001.err")) << keys;
    }
    EXPECT_EQ(tree.read("../drives/c/varisk/tmp/wn002.hv"), "one\r\ntwo\r\n");
}

// Nothing at start-up needs the temporary directory: without it the session starts and edits,
// and the commands that write work files say they cannot.
TEST(WorkFiles, MissingTemporaryDirectory) {
    DriveTree tree;
    tree.write("a.hv", "one\r\ntwo\r\n");
    const std::vector<std::string> missing = {"HVCTMP=c:\\nothere"};
    struct Case {
        const char* keys;
        const char* notice;
    };
    const Case cases[] = {
        {"C", "?can't write file"},
        {"P", "?can't write file"},
        {"S", "?can't write file"},
        {"R", "?must compile first"},
        {"ax<Esc>:w<Enter>", "a.hv : 3 lines"},
    };
    for (const Case& c : cases) {
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys, missing);
        EXPECT_EQ(s.status, 3) << c.keys << "\n" << s.dump();
        EXPECT_EQ(s.text(0), "one") << c.keys;
        EXPECT_TRUE(showsError(s, c.notice) || s.rows[23] == c.notice) << c.keys << "\n"
                                                                       << s.dump();
    }
    EXPECT_EQ(tree.read("a.hv"), "one\r\nx\r\ntwo\r\n");
    const Screen q = tree.run("pcwen", {"a.hv"}, "q", missing);
    EXPECT_EQ(q.status, 0) << q.dump();
    EXPECT_EQ(q.errors, "");
}

}  // namespace
}  // namespace editor
