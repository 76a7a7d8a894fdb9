// A test driver for the console path around a child program that writes to the terminal: an
// Editor on the console backend shows a message, waits for a key, runs the command line given
// as its argument with the screen handed over, shows the status after the user's return, waits
// for one more key and ends as the environment does.
#include <string>

#include "editor/commands.h"
#include "platform/bios/programend.h"
#include "platform/dos/child.h"

int main(int argc, char** argv) try {
    if (argc < 2) return 2;
    auto backend = bios::backendFromEnvironment();
    editor::Editor ed(*backend, editor::buildSettings("c:\\varisk", {}));
    ed.terminal.initTerminal();
    ed.window.startScreen();
    ed.window.updateWindow();
    ed.window.showMessage("before the child");
    ed.readCommand();
    const int status = ed.runCommandLineOnConsole({argv[1], dos::parseCommandLine(argv[1])});
    ed.window.showMessage("child status " + std::to_string(status));
    ed.readCommand();
    ed.window.endScreen();
    backend->finish(ed.bios.screen());
    return 0;
} catch (const bios::ProgramEnd& end) {
    return end.status;
}
