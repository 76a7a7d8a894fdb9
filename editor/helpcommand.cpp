// The help command "h": one of the help files of the help directory, shown by the pager. "h"
// alone (or with any other letter) shows the general file "help"; "h e", "h i" and "h l" (the
// blank may be left out) show the topic files "help.e", "help.i" and "help.l". Characters after
// the topic letter are ignored.
#include <string>
#include <string_view>

#include "editor/commands.h"

namespace editor {

std::string helpFileFor(std::string_view helpFile, std::string_view argument) {
    const std::size_t start = argument.find_first_not_of(' ');
    const char topic = start == std::string_view::npos ? 'x' : argument[start];
    std::string name(helpFile);
    if (topic == 'e' || topic == 'i' || topic == 'l') {
        name += '.';
        name += topic;
    }
    return name;
}

void Editor::helpCommand() {
    const std::string_view argument = std::string_view(commandBuffer).substr(1);
    window.showFilePaged(helpFileFor(settings.helpFile, argument));
}

}  // namespace editor
