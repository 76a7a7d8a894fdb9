// The install directory as stored in a program file: the 9 characters "c:\varisk" in one
// character array that the installer finds and patches (it writes the chosen drive letter over
// the first character). Only a program that asks for the directory carries the array.
#pragma once

#include <string>

namespace dos {

constexpr int installPathLength = 9;

// The install directory as the program file holds it now ("c:\varisk" until installed).
std::string installDirectory();

}  // namespace dos
