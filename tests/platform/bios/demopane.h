// The console demo program (BIOS_CONSOLE_DEMO) in a tmux pane: the pane command that runs it
// with a UTF-8 locale, then `shellTail` (a redirection, further shell commands).
#pragma once

#include <string>

#include "tests/support/tmuxpane.h"

namespace bios::test {

inline std::string demoCommand(const std::string& shellTail = "") {
    return "env LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 '" +
           std::string(BIOS_CONSOLE_DEMO) + "'" + shellTail;
}

}  // namespace bios::test
