// Start-up: the settings and work names, the store, terminal and window, then the file named
// on the command line (`wen [file [messages]]`) or the banner; then the main loop, and the
// end-of-run screen.
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/installpath.h"
#include "platform/dos/memory.h"

namespace editor {

Editor::Editor(bios::Backend& backend_, Settings settings_)
    : backend(backend_),
      bios(backend_),
      terminal(bios, breakFlag),
      window(terminal, store),
      settings(std::move(settings_)) {}

bool Editor::startUp(const std::vector<std::string>& arguments) {
    const std::optional<int> number = workClaim.claim(settings.temporaryDirectory);
    if (!number) return false;  // before the screen is set up or a work file touched
    settings.setWorkNumber(*number);
    // The text may fill the memory the host lets this run have, but for a reserve (a quarter,
    // at most 64 MB) that keeps the rest of the program working once the text is out of space.
    const std::size_t memory = dos::memoryAvailable();
    store.limitMemory(memory - std::min<std::size_t>(memory / 4, std::size_t{64} << 20));
    terminal.initTerminal();
    window.startScreen();
    if (!arguments.empty()) {
        commandBuffer = "e" + arguments[0];
        try {
            editCommand();
        } catch (const std::bad_alloc&) {
            window.showError("?out of space");
        }
        // A second argument names a file of compiler messages, read like the work error file.
        if (arguments.size() >= 2) {
            readErrorFile(arguments[1], false);
            window.showLineMessages();
        }
    } else {
        window.updateWindow();
        window.showMessage(settings.banner);
    }
    return true;
}

int Editor::run(const std::vector<std::string>& arguments) {
    if (!startUp(arguments)) {
        backend.finish(bios.screen());  // the host terminal is given back before the report
        std::fprintf(stderr, "Cannot claim a work file number in %s\n",
                     settings.temporaryDirectory.c_str());
        return 1;
    }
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
