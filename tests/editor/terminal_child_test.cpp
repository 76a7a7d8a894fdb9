// A child program that never ends, in a real terminal (tmux, 80x25): Ctrl-C ends it and the
// session goes on with the keys typed meanwhile; SIGTERM to the environment ends the child too;
// stopped and continued as a job of an interactive shell during the child, the environment has
// the terminal raw again at once; the run command's program has the terminal, Ctrl-Z included.
// Scripts stand in for the compiler driver and the launcher; they write their parent's process
// id (the environment's) and their own. Skipped when tmux is not installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "editorpane.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing::haveTmux;
using testing::Pane;
using testing::restored;
using testing::rowEndsWith;

// The state letter of process `pid` in /proc ('S', 'T' for stopped, 'Z'), or 0 when it is gone.
char processState(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return 0;
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

// Waits (at most five seconds) until `holds` is true of process `pid`'s state.
template <typename P>
bool stateSoon(int pid, P holds) {
    for (int tries = 0; tries < 100 && !holds(processState(pid)); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return holds(processState(pid));
}

// Ended: gone, or a zombie nobody has reaped yet.
bool endsSoon(int pid) {
    return stateSoon(pid, [](char state) { return state == 0 || state == 'Z'; });
}
bool stopsSoon(int pid) {
    return stateSoon(pid, [](char state) { return state == 'T'; });
}
bool goesOnSoon(int pid) {
    return stateSoon(pid, [](char state) { return state != 'T'; });
}

class HangingChild : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
        tree.write("a.hv", "one\r\ntwo\r\n");
    }
    // hvc.com: notes the process ids, then runs `body`.
    void compiler(const std::string& body) {
        tree.write("hvc.com", "#!/bin/sh\necho $PPID > " + tree.path("env.pid") + "\necho $$ > " +
                                  tree.path("hvc.pid") + "\n" + body + "\n");
        fs::permissions(tree.path("hvc.com"), fs::perms::owner_all);
    }
    // The process id a script wrote, once it is there.
    int pid(const std::string& name) {
        for (int tries = 0; tries < 200; ++tries) {
            std::ifstream in(tree.path(name));
            int value = 0;
            if (in >> value) return value;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    std::string command() { return testing::paneCommand(tree, GetParam(), "a.hv"); }
    // The pane command for an interactive shell with job control, as a user has: it takes a
    // stopped job back (and puts its own terminal modes back) and continues it with "fg".
    static std::string shell() { return "env PS1='$ ' bash --norc --noprofile -i"; }
    // In that shell: the environment started as a job.
    void startInShell(Pane& pane) {
        ASSERT_TRUE(pane.waitForAnyRow("$")) << pane.text();
        std::string line = command();
        line = line.substr(0, line.find("; sleep 60"));
        pane.keys({line, "Enter"});
    }
    // "q" to the environment started in the shell: it ends, with status 0.
    void quitInShell(Pane& pane, int environment) {
        pane.keys({"q"});
        EXPECT_TRUE(endsSoon(environment));
        pane.keys({"echo FG-STATUS $?", "Enter"});
        ASSERT_TRUE(pane.waitForAnyRow("FG-STATUS 0")) << pane.text();
    }
    // Once the text is shown: "C", and the notice while the compiler runs.
    void compile(Pane& pane) {
        ASSERT_TRUE(pane.waitForText("a.hv : 2 lines")) << pane.text();
        pane.keys({"C"});
        ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "Wait"))) << pane.text();
    }
    // "=" shows the line number, as it does when no command line is open; then "q", and the
    // terminal as it was found.
    void numberAndQuit(Pane& pane) {
        pane.keys({"="});
        ASSERT_TRUE(pane.waitFor([](const auto& r) { return r[23] == "1"; })) << pane.text();
        pane.keys({"q"});
        ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
        EXPECT_TRUE(restored(pane.text())) << pane.text();
    }
    testing::DriveTree tree;
};

// Ctrl-C ends the compiler (status 130, shown as for any failed compile); the keys typed before
// it run afterwards, the Ctrl-C among them is not one of them (it would open a command line).
TEST_P(HangingChild, CtrlCEndsItAndTypedKeysFollow) {
    compiler("sleep 600");
    Pane pane(command(), tree.work());
    ASSERT_NO_FATAL_FAILURE(compile(pane));
    const int hvc = pid("hvc.pid");
    ASSERT_GT(hvc, 0);
    pane.keys({"C-c"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "?compile failed, status 130"))) << pane.text();
    EXPECT_TRUE(endsSoon(hvc));

    // Keys typed while it runs: the command echo of "V" takes the notice's row.
    fs::remove(tree.path("hvc.pid"));
    pane.keys({"C"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "Wait"))) << pane.text();
    ASSERT_GT(pid("hvc.pid"), 0);
    pane.keys({"V", "C-c"});
    ASSERT_TRUE(pane.waitFor([](const auto& r) {
        return r[23].starts_with("WEN Halvern Programming Environment");
    })) << pane.text();
    numberAndQuit(pane);
}

// SIGTERM to the environment while its child hangs: the child ends as well, and the
// environment gives the terminal back as it dies of the signal.
TEST_P(HangingChild, TerminationEndsTheChild) {
    compiler("sleep 600");
    Pane pane(command(), tree.work());
    ASSERT_NO_FATAL_FAILURE(compile(pane));
    const int environment = pid("env.pid");
    const int hvc = pid("hvc.pid");
    ASSERT_GT(environment, 0);
    ASSERT_GT(hvc, 0);
    ASSERT_EQ(::kill(environment, SIGTERM), 0);
    ASSERT_TRUE(pane.waitForText("STTY-DONE")) << pane.text();
    EXPECT_NE(pane.text().find("EXITED 143"), std::string::npos) << pane.text();
    EXPECT_NE(pane.text().find(" icanon"), std::string::npos) << pane.text();
    EXPECT_TRUE(endsSoon(hvc));
}

// Stopped and continued while the child runs (the shell that stops the job puts its own
// terminal modes back): the terminal is raw again at once, so Ctrl-C still ends the child, and
// it stays raw once the child has ended.
TEST_P(HangingChild, RawAgainAfterStopAndContinue) {
    compiler("sleep 600");
    Pane pane(shell(), tree.work());
    ASSERT_NO_FATAL_FAILURE(startInShell(pane));
    ASSERT_NO_FATAL_FAILURE(compile(pane));
    const int environment = pid("env.pid");
    ASSERT_GT(environment, 0);
    ASSERT_EQ(::kill(environment, SIGTSTP), 0);
    ASSERT_TRUE(stopsSoon(environment));
    ASSERT_TRUE(pane.waitForText("Stopped")) << pane.text();
    const std::string tty = pane.tty();
    pane.keys({"fg", "Enter"});
    auto raw = [&] {
        const std::string modes = tmuxtest::capture({"stty", "-a", "-F", tty});
        return modes.find("-icanon") != std::string::npos &&
               modes.find("-echo ") != std::string::npos &&
               modes.find("-isig") != std::string::npos;
    };
    auto rawSoon = [&] {
        for (int tries = 0; tries < 100 && !raw(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return raw();
    };
    EXPECT_TRUE(rawSoon()) << "while the child still runs";
    EXPECT_TRUE(pane.waitFor([](const auto& r) {
        return r[0] == "\u25BA one" && r[22].ends_with("Wait");
    })) << "the screen drawn again\n"
        << pane.text();
    pane.keys({"C-c"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "?compile failed, status 130"))) << pane.text();
    EXPECT_TRUE(raw());
    pane.keys({"="});
    ASSERT_TRUE(pane.waitFor([](const auto& r) { return r[23] == "1"; })) << pane.text();
    quitInShell(pane, environment);
}

// The run command's program has the terminal: it reads what is typed, Ctrl-Z stops it and the
// environment with it (continued, both go on), and Ctrl-C ends it; then the hit-return prompt.
TEST_P(HangingChild, RunProgramHasTheTerminal) {
    const std::string program = tree.root() + "/drives/c/varisk/tmp/wn000.exe";
    compiler("printf '#!/bin/sh\\n' > " + program + "; chmod +x " + program);
    tree.write("goexec.com", "#!/bin/sh\necho $$ > " + tree.path("goexec.pid") +
                                 "\necho READY\nread line\necho GOT $line\nsleep 600\n");
    fs::permissions(tree.path("goexec.com"), fs::perms::owner_all);
    Pane pane(shell(), tree.work());
    ASSERT_NO_FATAL_FAILURE(startInShell(pane));
    ASSERT_TRUE(pane.waitForText("a.hv : 2 lines")) << pane.text();
    pane.keys({"C"});
    ASSERT_TRUE(pane.waitFor(rowEndsWith(22, "Done"))) << pane.text();
    const int environment = pid("env.pid");
    pane.keys({"R"});
    ASSERT_TRUE(pane.waitForAnyRow("READY")) << pane.text();
    pane.keys({"hello", "Enter"});
    ASSERT_TRUE(pane.waitForAnyRow("GOT hello")) << pane.text();
    const int goexec = pid("goexec.pid");
    ASSERT_GT(goexec, 0);

    pane.keys({"C-z"});
    EXPECT_TRUE(stopsSoon(goexec));
    EXPECT_TRUE(stopsSoon(environment)) << "the environment stops with its child";
    ASSERT_TRUE(pane.waitForText("Stopped")) << pane.text();
    pane.keys({"fg", "Enter"});
    EXPECT_TRUE(goesOnSoon(environment));
    EXPECT_TRUE(goesOnSoon(goexec)) << "continued with the environment";
    pane.keys({"C-c"});
    ASSERT_TRUE(pane.waitForText("[Hit return to continue]")) << pane.text();
    EXPECT_TRUE(endsSoon(goexec));
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.waitFor([](const auto& r) { return r[0] == "\u25BA one"; })) << pane.text();
    quitInShell(pane, environment);
}

INSTANTIATE_TEST_SUITE_P(Builds, HangingChild, ::testing::Values("pcwen", "tiwen"));

}  // namespace
}  // namespace editor
