// Starting outside programs. Every child goes through runCommandLine, which hands the line's
// command (program, argument words and redirections, built part by part) to the platform's
// child layer: redirections applied to the child only, no shell anywhere. The environment
// waits for the child to end; meanwhile the keys typed are kept as type-ahead and a Ctrl-C
// interrupts the child, or, while the screen is handed over, the child has the terminal
// (platform/dos/child.h).
#include "editor/commands.h"
#include "platform/dos/child.h"

namespace editor {

int Editor::runCommandLine(const commandlines::ChildLine& line) {
    backend.present(bios.screen());  // the notice stays in view while the child runs
    dos::ChildWatch watch;
    watch.console = backend.consoleReleased();
    watch.keyboard = backend.typeAheadHandle();
    watch.keysTyped = [this] { return backend.takeTypeAhead(); };
    watch.continued = [this] {
        backend.retakeTerminal(true);
        backend.present(bios.screen());  // drawn again over what the shell wrote meanwhile
    };
    const dos::ChildEnd end = dos::runProgram(line.command, watch);
    backend.retakeTerminal(end.continued);
    return end.status;
}

int Editor::runCommandLineOnConsole(const commandlines::ChildLine& line) {
    window.releaseScreen();
    const int status = runCommandLine(line);
    window.waitForReturn();
    return status;
}

}  // namespace editor
