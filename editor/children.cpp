// Starting outside programs. Every child goes through runCommandLine, which hands the line to
// the platform's child layer: words split at blanks, redirections applied to the child only,
// no shell anywhere. The environment waits for the child to end.
#include "editor/commands.h"
#include "platform/dos/child.h"

namespace editor {

int Editor::runCommandLine(const std::string& line) { return dos::runProgram(line); }

int Editor::runCommandLineOnConsole(const std::string& line) {
    window.releaseScreen();
    const int status = runCommandLine(line);
    window.waitForReturn();
    return status;
}

}  // namespace editor
