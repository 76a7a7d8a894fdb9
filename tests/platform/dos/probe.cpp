// A child program for the tests of child start-up. Each argument is one action:
//   status=N          end with exit status N
//   touch=PATH        create PATH
//   err=TEXT          write TEXT and a line end to standard error
//   signals           write how SIGINT and SIGQUIT are handled and whether any signal is blocked
//   interrupt-parent  send SIGINT and SIGQUIT to the parent
//   parent-signals    write how the parent handles SIGINT, SIGQUIT and SIGTSTP now
//   group             write "own group" when it leads a process group of its own
//   ignore-int, ignore-term   ignore SIGINT or SIGTERM from now on
//   term-parent       send SIGTERM to the parent
//   keys=FD           write "ab" and a Ctrl-C (3) to descriptor FD
//   hang              wait for signals for ever
//   anything else     write "arg:", the argument and a line end to standard output
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace {

const char* handling(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_DFL) return "default";
    if (current.sa_handler == SIG_IGN) return "ignored";
    return "caught";
}

// How process `pid` handles `signal`, from the ignored and caught masks in /proc.
const char* handlingOf(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    unsigned long long ignored = 0, caught = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigIgn:")) ignored = std::strtoull(line.c_str() + 7, nullptr, 16);
        if (line.starts_with("SigCgt:")) caught = std::strtoull(line.c_str() + 7, nullptr, 16);
    }
    const unsigned long long bit = 1ULL << (signal - 1);
    if (caught & bit) return "caught";
    if (ignored & bit) return "ignored";
    return "default";
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // output in the order of the actions
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.starts_with("status=")) {
            status = std::atoi(argv[i] + 7);
        } else if (word.starts_with("touch=")) {
            if (std::FILE* f = std::fopen(argv[i] + 6, "w")) std::fclose(f);
        } else if (word.starts_with("err=")) {
            std::fprintf(stderr, "%s\n", argv[i] + 4);
        } else if (word == "signals") {
            sigset_t blocked;
            sigprocmask(SIG_BLOCK, nullptr, &blocked);
            bool any = false;
            for (int s = 1; s < NSIG; ++s) any = any || sigismember(&blocked, s) == 1;
            std::printf("int=%s quit=%s blocked=%s\n", handling(SIGINT), handling(SIGQUIT),
                        any ? "some" : "none");
        } else if (word == "parent-signals") {
            const pid_t parent = getppid();
            std::printf("parent int=%s quit=%s tstp=%s\n", handlingOf(parent, SIGINT),
                        handlingOf(parent, SIGQUIT), handlingOf(parent, SIGTSTP));
        } else if (word == "group") {
            std::printf("%s\n", getpgrp() == getpid() ? "own group" : "parent's group");
        } else if (word == "ignore-int" || word == "ignore-term") {
            std::signal(word == "ignore-int" ? SIGINT : SIGTERM, SIG_IGN);
        } else if (word.starts_with("keys=")) {
            if (write(std::atoi(argv[i] + 5), "ab\3", 3) != 3) status = 99;
        } else if (word == "term-parent") {
            kill(getppid(), SIGTERM);
        } else if (word == "hang") {
            for (;;) pause();
        } else if (word == "interrupt-parent") {
            kill(getppid(), SIGINT);
            kill(getppid(), SIGQUIT);
        } else {
            std::printf("arg:%s\n", argv[i]);
        }
    }
    return status;
}
