// Starting a child program from a DOS command line, with no shell anywhere.
//   Words are split at blanks. ">" name sends standard output to name (created or emptied),
//   "2>" name does so for standard error, "2>&1" sends standard error where standard output
//   goes; "nul:" is the null device. A redirection file is never opened through a link nor
//   when it is another user's, and a new one is created exclusively (createWithoutLinks): the
//   work files it names live in a directory that other users may share. The first other word
//   names the program; a name without an ending is tried with ".com" and then ".exe", first as
//   named, then (for a name without a directory or drive) in each PATH directory. Of several
//   redirections of one stream the last counts; a redirection word without its file name makes
//   the line unstartable.
// The child gets the default handling of every signal and an empty signal mask.
//
// The child and the terminal. Every child runs in a process group of its own, so that the
// whole of it (a driver and the passes it starts) can be interrupted or ended at once, and so
// that the terminal's own signals reach only what holds the terminal:
// - A child that leaves the screen alone (its output redirected) runs while this program keeps
//   the terminal in its raw mode and keeps reading the keyboard (ChildWatch::keyboard): keys
//   typed meanwhile are kept for later as type-ahead, except Ctrl-C, which interrupts the child
//   (SIGINT and SIGCONT to its group; a second Ctrl-C ends it with SIGKILL; once it has ended,
//   whatever it left running in its group is killed). A child that reads the terminal is
//   stopped by the system (SIGTTIN) and waits for its Ctrl-C.
// - A child that uses the console (ChildWatch::console, the terminal handed back in its sane
//   cooked mode) is given the terminal's foreground for its run: what it writes is shown, it
//   reads what is typed, and Ctrl-C and Ctrl-\ reach it (and only it) as for any program. When
//   it stops on Ctrl-Z, this program takes the terminal back and stops too, as a job of the
//   shell; continued, it gives the terminal to the child again and continues it.
// - Meanwhile Ctrl-C and Ctrl-\ sent to this program never end it, and Ctrl-Z (SIGTSTP) stops
//   it by default handling: no handler of its own, which could take the terminal back, runs
//   while a child may have it. SIGTERM and SIGHUP to this program end the child too: the same
//   signal goes to the child's group (SIGKILL after a grace of two seconds), and once the child
//   has ended the signal is raised again in this program, whose own handling then applies.
// - Whether this program was stopped and continued during the child is reported (ChildEnd), so
//   that its caller can put the terminal back in raw mode and draw the screen again; a child
//   without the console also has ChildWatch::continued called at once.
#pragma once

#include <functional>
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

// What this program does while the child runs.
struct ChildWatch {
    // A handle that is readable when keys have been typed (-1: the keyboard is not watched),
    // and what takes the keys typed: true when a Ctrl-C was among them.
    int keyboard = -1;
    std::function<bool()> keysTyped;
    // The child uses the console: it gets the terminal's foreground while it runs (when this
    // program has it).
    bool console = false;
    // Called when this program is continued after a stop while a child that leaves the console
    // alone runs: the terminal modes can be put back at once, so that Ctrl-C still reaches the
    // keyboard watch.
    std::function<void()> continued;
};

struct ChildEnd {
    int status = 127;
    bool continued = false;  // this program was stopped and continued while the child ran
};

// Run the command line and wait; the child's exit status, or 127 when it cannot be started
// (program not found or not startable, or a redirection file cannot be opened). Redirection
// files are created before the program is looked for, as a shell would. A child ended by a
// signal gives 128 plus the signal number (130 for an interrupt).
ChildEnd runProgram(const CommandLine& command, const ChildWatch& watch);
int runProgram(std::string_view line);
int runProgram(const CommandLine& command);

}  // namespace dos
