// The install directory as stored in the program file: the 9 characters "c:\varisk" in one
// character array that the installer finds and patches (it writes the chosen drive letter over
// the first character). The environment never searches for its installation.
#pragma once

#include <string>

namespace editor {

constexpr int installPathLength = 9;

// The install directory as the program file holds it now.
std::string installDirectory();

}  // namespace editor
