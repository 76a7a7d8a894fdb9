// Waiting for a child: one loop over the child's changes of state, the signal descriptor and
// the keyboard, until the child has ended.
#include "platform/dos/childwait.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace dos {

namespace {

constexpr auto endingGrace = std::chrono::seconds(2);
constexpr int lookAgainMs = 100;  // without a signal descriptor

using Clock = std::chrono::steady_clock;

// The terminal on standard input, when this program's group has its foreground.
bool haveTerminal() {
    return ::isatty(STDIN_FILENO) == 1 && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

// Hands the terminal's foreground to the child's group, when this program has it to give (or
// the child has it already): not after the shell has put this program in the background.
bool giveTerminal(pid_t child) {
    if (::isatty(STDIN_FILENO) != 1) return false;
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    if (foreground == child) return true;
    return foreground == ::getpgrp() && ::tcsetpgrp(STDIN_FILENO, child) == 0;
}

// The child stopped on Ctrl-Z while it had the terminal: this program takes the terminal back
// and stops as well, so that the shell has its job back; once continued it hands the terminal
// over again and continues the child.
void stopWithChild(pid_t child) {
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::kill(::getpid(), SIGTSTP);
    if (giveTerminal(child)) ::killpg(child, SIGCONT);
}

}  // namespace

ChildSignals::ChildSignals() {
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal : {SIGCHLD, SIGCONT, SIGTERM, SIGHUP, SIGTTOU}) sigaddset(&taken, signal);
    ::sigprocmask(SIG_BLOCK, &taken, &savedMask_);
    descriptor_ = ::signalfd(-1, &taken, SFD_NONBLOCK | SFD_CLOEXEC);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &interrupt_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGCHLD, &standard, &childEnded_);
    ::sigaction(SIGTSTP, &standard, &stop_);
}

ChildSignals::~ChildSignals() {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
    ::sigaction(SIGCHLD, &childEnded_, nullptr);
    ::sigaction(SIGTSTP, &stop_, nullptr);
    if (descriptor_ >= 0) ::close(descriptor_);
    ::sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
}

ChildEnd waitForChild(pid_t child, const ChildWatch& watch, const ChildSignals& signals,
                      int& ending) {
    ChildEnd end;
    ending = 0;
    const bool console = watch.console && haveTerminal() && giveTerminal(child);
    bool keyboard = !console && watch.keyboard >= 0 && watch.keysTyped;
    int interrupts = 0;
    Clock::time_point deadline{};  // once this program is asked to end: when the child is killed
    bool killed = false;

    for (;;) {
        int wstatus = 0;
        const pid_t changed = ::waitpid(child, &wstatus, WNOHANG | WUNTRACED);
        if (changed < 0 && errno != EINTR) break;  // no child to wait for: status 127
        if (changed == child) {
            if (WIFEXITED(wstatus)) {
                end.status = WEXITSTATUS(wstatus);
                break;
            }
            if (WIFSIGNALED(wstatus)) {
                end.status = 128 + WTERMSIG(wstatus);
                break;
            }
            if (WIFSTOPPED(wstatus) && console && ending == 0) {
                if (WSTOPSIG(wstatus) == SIGTSTP) {
                    stopWithChild(child);
                    end.continued = true;
                } else if (giveTerminal(child)) {
                    ::killpg(child, SIGCONT);  // it touched the terminal before it was handed over
                }
            }
            continue;  // another change may be waiting
        }

        int timeout = signals.descriptor() >= 0 ? -1 : lookAgainMs;
        if (ending != 0 && !killed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                ::killpg(child, SIGKILL);
                killed = true;
            } else if (timeout < 0 || left.count() < timeout) {
                timeout = static_cast<int>(left.count()) + 1;
            }
        }
        pollfd watched[2] = {{signals.descriptor(), POLLIN, 0},
                             {keyboard ? watch.keyboard : -1, POLLIN, 0}};
        if (::poll(watched, 2, timeout) <= 0) continue;

        if ((watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            keyboard = false;  // the keyboard is gone; the child still ends its own way
        } else if ((watched[1].revents & POLLIN) != 0 && watch.keysTyped()) {
            ::killpg(child, interrupts == 0 ? SIGINT : SIGKILL);
            if (interrupts++ == 0) ::killpg(child, SIGCONT);
        }

        signalfd_siginfo info{};
        while ((watched[0].revents & POLLIN) != 0 &&
               ::read(signals.descriptor(), &info, sizeof info) == sizeof info) {
            const int signal = static_cast<int>(info.ssi_signo);
            if (signal == SIGCONT) {
                end.continued = true;
                if (console && giveTerminal(child))
                    ::killpg(child, SIGCONT);
                else if (!console && watch.continued)
                    watch.continued();
            } else if ((signal == SIGTERM || signal == SIGHUP) && ending == 0) {
                ending = signal;
                ::killpg(child, signal);
                ::killpg(child, SIGCONT);
                deadline = Clock::now() + endingGrace;
                keyboard = false;
            }
        }
    }
    // What an interrupted or ended child started and left behind (a pass that ignored the
    // signal) goes with it.
    if (interrupts > 0 || ending != 0) ::killpg(child, SIGKILL);
    if (console && ::isatty(STDIN_FILENO) == 1 && ::tcgetpgrp(STDIN_FILENO) == child)
        ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    return end;
}

}  // namespace dos
