// pcwen and tiwen in a real terminal: the pane command that runs one of them in a drive tree
// and then shows how it ended ("EXITED <status>"), the terminal modes it left ("stty -a") and
// "STTY-DONE"; the check that it ended well with the terminal given back; and conditions on
// the rows shown.
#pragma once

#include <string>
#include <vector>

#include "headless.h"
#include "tests/support/tmuxpane.h"

namespace editor::testing {

using tmuxtest::haveTmux;
using tmuxtest::Pane;

// build/bin/<program> with `arguments` (in the tree's drives, with the stand-ins on PATH).
inline std::string paneCommand(const DriveTree& tree, const std::string& program,
                               const std::string& arguments) {
    return "env HVDRIVES=" + tree.root() + "/drives TERM=xterm-256color PATH=" + binDirectory() +
           ":/usr/bin:/bin " + binDirectory() + "/" + program + " " + arguments +
           "; echo EXITED $?; stty -a; echo STTY-DONE; sleep 60";
}

// The pane shows exit status 0 and a terminal in canonical mode with echo.
inline bool restored(const std::string& pane) {
    return pane.find("EXITED 0") != std::string::npos &&
           pane.find(" icanon") != std::string::npos && pane.find(" echo ") != std::string::npos;
}

// Conditions on the pane's rows, for Pane::waitFor: row `row` is `text`, or ends with it.
inline auto rowIs(int row, std::string text) {
    return [row, text](const std::vector<std::string>& r) { return r[row] == text; };
}
inline auto rowEndsWith(int row, std::string text) {
    return [row, text](const std::vector<std::string>& r) { return r[row].ends_with(text); };
}

}  // namespace editor::testing
