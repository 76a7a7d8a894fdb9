// Replaced outputs and the record of created paths: an output takes its file's place only when
// closed, and what a run recorded is removed on a failure and when a signal ends the run, the
// run then ending as the record's owner chose.
#include "iopkg/createdfiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "iopkg/iopkg.h"
#include "tests/platform/dos/scratch.h"

namespace {

namespace fs = std::filesystem;
using iopkg::CreatedFiles;
using iopkg::RemoveOnSignal;

std::size_t entriesOf(const fs::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(ReplacedOutput, TakesTheFilesPlaceOnlyWhenClosed) {
    scratch::Directory dir;
    scratch::WorkingDirectory cwd{dir.path()};
    scratch::writeAll(dir.path() / "out", "old");
    const char* argv[] = {"pass", "out"};
    {
        iopkg::IoPackage io;
        io.bindArguments(2, argv);
        io.openReplacing(1, iopkg::Kind::binary);
        io.putString(1, "new");
        io.flush(1);
        EXPECT_EQ(scratch::readAll(dir.path() / "out"), "old");
        EXPECT_EQ(io.temporaries().size(), 1u);
        io.close(1);
        EXPECT_EQ(scratch::readAll(dir.path() / "out"), "new");
        EXPECT_EQ(io.temporaries().size(), 0u);
    }
    {
        iopkg::IoPackage io;  // ends with the output open: nothing replaced, nothing left
        io.bindArguments(2, argv);
        io.openReplacing(1, iopkg::Kind::binary);
        io.putString(1, "lost");
        io.flush(1);
    }
    EXPECT_EQ(scratch::readAll(dir.path() / "out"), "new");
    EXPECT_EQ(entriesOf(dir.path()), 1u);
}

TEST(CreatedFilesRecord, RemovesNewestFirstAndKeepsWhatIsDropped) {
    scratch::Directory dir;
    const fs::path sub = dir.path() / "sub";
    CreatedFiles created(4);
    fs::create_directory(sub);
    ASSERT_TRUE(created.add(sub.string(), CreatedFiles::Kind::directory));
    for (const char* name : {"a", "b", "kept"}) {
        scratch::writeAll(sub / name, "x");
        ASSERT_TRUE(created.add((sub / name).string(), CreatedFiles::Kind::file));
    }
    EXPECT_FALSE(created.add((sub / "over").string(), CreatedFiles::Kind::file));  // full
    created.drop((sub / "kept").string());
    EXPECT_EQ(created.size(), 3u);  // a dropped last entry is given back
    created.removeAll();
    EXPECT_EQ(created.size(), 0u);
    // The directory holds what was dropped, so it stays too.
    EXPECT_TRUE(fs::exists(sub / "kept"));
    EXPECT_FALSE(fs::exists(sub / "a") || fs::exists(sub / "b"));

    CreatedFiles finished(2);
    scratch::writeAll(dir.path() / "made", "x");
    finished.add((dir.path() / "made").string(), CreatedFiles::Kind::file);
    finished.keepAll();
    finished.removeAll();
    EXPECT_TRUE(fs::exists(dir.path() / "made"));
}

// A child records a file and a directory, then is sent `signal`; what it recorded is gone and
// it ended as chosen.
TEST(CreatedFilesRecord, SignalsRemoveWhatWasRecorded) {
    struct Case {
        int signal;
        RemoveOnSignal::End end;
    };
    for (const Case& c : {Case{SIGINT, RemoveOnSignal::End::statusOne},
                          Case{SIGTERM, RemoveOnSignal::End::bySignal},
                          Case{SIGHUP, RemoveOnSignal::End::statusOne}}) {
        SCOPED_TRACE(c.signal);
        scratch::Directory dir;
        const fs::path made = dir.path() / "made";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CreatedFiles created(2);
            fs::create_directory(made);
            scratch::writeAll(made / "file", "x");
            created.add(made.string(), CreatedFiles::Kind::directory);
            created.add((made / "file").string(), CreatedFiles::Kind::file);
            const RemoveOnSignal cleanUp(created, c.end);
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);  // the handler is in place
        ::close(ready[0]);
        ::kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.end == RemoveOnSignal::End::statusOne) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
        EXPECT_FALSE(fs::exists(made));
    }
}

}  // namespace
