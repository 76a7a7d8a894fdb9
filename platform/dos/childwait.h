// Waiting for a child program that runs in a process group of its own (the rules are in
// child.h): the signals this program takes meanwhile, the keyboard, the terminal's foreground,
// and the end of the child.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include "platform/dos/child.h"

namespace dos {

// Set up before the child starts, so that no signal about it is missed, and kept until it has
// ended. SIGCHLD, SIGCONT, SIGTERM, SIGHUP and SIGTTOU are blocked and come through a signal
// descriptor instead (a blocked SIGTTOU also lets this program take the terminal back from the
// background); SIGINT and SIGQUIT are ignored; SIGTSTP and SIGCHLD get their default handling.
// Everything is as it was afterwards.
class ChildSignals {
public:
    ChildSignals();
    ~ChildSignals();
    ChildSignals(const ChildSignals&) = delete;
    ChildSignals& operator=(const ChildSignals&) = delete;

    // The signal descriptor, -1 when none could be made (the wait then looks every 100 ms).
    int descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
    sigset_t savedMask_{};
    struct sigaction interrupt_ {};
    struct sigaction quit_ {};
    struct sigaction childEnded_ {};
    struct sigaction stop_ {};
};

// Waits until `child`, the leader of its own process group, has ended, doing meanwhile what
// `watch` asks. `ending` gets the signal (SIGTERM or SIGHUP) that asked this program to end
// while the child ran, or 0; the caller raises it again once the signals are as they were.
ChildEnd waitForChild(pid_t child, const ChildWatch& watch, const ChildSignals& signals,
                      int& ending);

}  // namespace dos
