// Test helper: runs a host program with its standard input from a file and its standard output
// and error into files, and waits for it. No shell is involved. A program still running after
// `limitSeconds` is killed (a safety net against a hang, reported as status 128 + SIGKILL, never a
// measure of speed).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace childrun {

struct Files {
    std::string input = "/dev/null";
    std::string output;  // empty: /dev/null
    std::string errors;  // empty: /dev/null; the same name as output: where output goes
};

inline int run(const std::vector<std::string>& argv, const Files& files, int limitSeconds = 60) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, files.input.c_str(), O_RDONLY, 0);
    const int create = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(
        &actions, 1, files.output.empty() ? "/dev/null" : files.output.c_str(), create, 0644);
    if (!files.errors.empty() && files.errors == files.output)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(
            &actions, 2, files.errors.empty() ? "/dev/null" : files.errors.c_str(), create, 0644);
    std::vector<char*> args;
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return 127;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return 127;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace childrun
