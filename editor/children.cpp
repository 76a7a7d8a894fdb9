// Starting outside programs. Every child goes through runCommandLine, which hands the line's
// command (program, argument words and redirections, built part by part) to the platform's
// child layer: redirections applied to the child only, no shell anywhere. The environment
// waits for the child to end.
#include "editor/commands.h"
#include "platform/dos/child.h"

namespace editor {

int Editor::runCommandLine(const commandlines::ChildLine& line) {
    backend.present(bios.screen());  // the notice stays in view while the child runs
    return dos::runProgram(line.command);
}

int Editor::runCommandLineOnConsole(const commandlines::ChildLine& line) {
    window.releaseScreen();
    const int status = runCommandLine(line);
    window.waitForReturn();
    return status;
}

}  // namespace editor
