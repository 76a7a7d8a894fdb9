// What the two driver stand-ins share: the include directory their stored install path gives,
// finding the pass programs of this system, and starting one.
//
// A pass program (lexgram, reflow) is looked for, in this order, as
//   the install directory + "\hvlib\" + name + ".exe"   (where the installer puts it),
//   the install directory + "\hvlib\" + name,
//   name, name + ".exe" and name + ".com" in each directory of PATH,
// the install directory's DOS name mapped through the drive tree like every other name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drivers {

// "HVCINC" followed by "\" when it is set and not empty, else the install directory's
// "hvincl\" subdirectory: the include directory the environment works out the same way.
std::string includeDirectory();

// The host path of the pass program, or empty when there is none.
std::string findPassProgram(std::string_view name);

// Where the pass program was looked for, for the "not built" report.
std::string searchedPlaces(std::string_view name);

// Starts the program (a host path) with the arguments and waits. `output` is the descriptor
// its standard output goes to, `input` the one its standard input comes from, -1 to inherit.
// The exit status; 127 when it could not be started; 128 plus the signal's number when a
// signal ended it.
int runPass(const std::string& program, const std::vector<std::string>& arguments, int output = -1,
            int input = -1);

}  // namespace drivers
