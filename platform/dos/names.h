// DOS file names on the host. Every program keeps names in DOS form; only this layer maps them.
//   X:\a\b     -> $HVDRIVES/x/a/b  (drive tree HVDRIVES, default $HOME/.halvern/drives)
//   nul, nul:  -> the null device (any case)
//   other      -> every '\' becomes '/', a host path relative to the current directory or absolute
#pragma once

#include <string>
#include <string_view>

namespace dos {

// The drive tree: HVDRIVES, or $HOME/.halvern/drives when HVDRIVES is unset or empty.
std::string driveTree();

// The host directory of drive `letter` (either case): driveTree() + "/" + lower-case letter.
std::string driveDirectory(char letter);

bool isNullDevice(std::string_view dosName);

// The host path of a DOS name ("/dev/null" for the null device).
std::string hostPath(std::string_view dosName);

}  // namespace dos
