// Start-up: the settings and work names, the store, terminal and window, then the file named
// on the command line (`wen [file [messages]]`) or the banner; then the main loop, and the
// end-of-run screen.
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/installpath.h"

namespace editor {

Editor::Editor(bios::Backend& backend_, Settings settings_)
    : backend(backend_),
      bios(backend_),
      terminal(bios, breakFlag),
      window(terminal, store),
      settings(std::move(settings_)) {}

void Editor::startUp(const std::vector<std::string>& arguments) {
    settings.setWorkNumber(workClaim.claim(settings.temporaryDirectory));
    terminal.initTerminal();
    window.startScreen();
    if (!arguments.empty()) {
        commandBuffer = "e" + arguments[0];
        editCommand();
        // A second argument names a file of compiler messages, read like the work error file.
        if (arguments.size() >= 2) {
            readErrorFile(arguments[1], false);
            window.showLineMessages();
        }
    } else {
        window.updateWindow();
        window.showMessage(settings.banner);
    }
}

int Editor::run(const std::vector<std::string>& arguments) {
    startUp(arguments);
    commandLoop();
    window.endScreen();
    backend.finish(bios.screen());
    return 0;
}

int runEnvironment(int argc, char** argv) {
    Settings settings = buildSettings(installDirectory(), SettingsVariables::fromEnvironment());
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto backend = bios::backendFromEnvironment();
    Editor editor(*backend, std::move(settings));
    return editor.run(arguments);
}

}  // namespace editor
