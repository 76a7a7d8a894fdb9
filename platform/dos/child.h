// Starting a child program from a DOS command line, with no shell anywhere.
//   Words are split at blanks. ">" name sends standard output to name (created or emptied),
//   "2>" name does so for standard error, "2>&1" sends standard error where standard output
//   goes; "nul:" is the null device. A redirection file is never opened through a link, and a
//   new one is created exclusively (createWithoutLinks): the work files it names live in a
//   directory that other users may share. The first other word names the program; a name without an
//   ending is tried with ".com" and then ".exe", first as named, then (for a name without a
//   directory or drive) in each PATH directory. Of several redirections of one stream the last
//   counts; a redirection word without its file name makes the line unstartable.
// The child gets the default handling of every signal and an empty signal mask.
// The parent waits for the child; Ctrl-C and Ctrl-Break during the child never end the parent,
// and Ctrl-Z stops the parent with the child (by default handling: no handler of the parent's,
// which could take the terminal back, runs while the child has it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct CommandLine {
    std::string program;  // DOS name as written
    std::vector<std::string> arguments;
    std::string standardOutput;  // empty: inherited
    std::string standardError;   // empty: inherited
    bool errorToOutput = false;  // "2>&1"
    bool malformed = false;      // a redirection word without its file name
};

CommandLine parseCommandLine(std::string_view line);

// The host path of the program to start, or empty when none is found.
std::string findProgram(std::string_view dosName);

// Run the command line and wait; the child's exit status, or 127 when it cannot be started
// (program not found or not startable, or a redirection file cannot be opened). Redirection
// files are created before the program is looked for, as a shell would. A child ended by a
// signal gives 128 plus the signal number.
int runProgram(std::string_view line);
int runProgram(const CommandLine& command);

}  // namespace dos
