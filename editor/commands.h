// The environment's program object: it owns the line store, the BIOS and terminal layer, the
// window, the settings and the command state, and runs start-up, the main loop and the
// commands. A test builds a fresh one around its own backend.
//
// The loop: read a command into commandBuffer (readCommand), work out its range (parseRange),
// run the command selected by its first character (dispatchCommand, or dispatchMarking while
// marking), until a command leaves exactly "Q" in commandBuffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/commandlines.h"
#include "editor/linestore.h"
#include "editor/settings.h"
#include "editor/workfiles.h"
#include "platform/bios/backend.h"
#include "platform/bios/bios.h"
#include "platform/dos/breakflag.h"
#include "screen/keys.h"
#include "screen/lineedit.h"
#include "screen/terminal.h"
#include "screen/window.h"

namespace editor {

// The lines a command applies to, rebuilt for every command.
struct CommandRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool given = false;  // an address was typed
};

namespace keys = screen::keys;

class Editor {
public:
    // `settings` as built by buildSettings; the work number is claimed by run().
    Editor(bios::Backend& backend, Settings settings);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Start-up with the program's arguments (without the program name), the main loop, and
    // the end-of-run screen. The exit status.
    int run(const std::vector<std::string>& arguments);

    // --- the main loop (commandloop.cpp) ---
    void commandLoop();
    void parseRange();
    void parseAddress(std::int32_t& target);
    void dispatchCommand();
    void dispatchMarking();
    // A refused command: its message shown, the null command in its place, so no rest of it
    // ("Q") ends the loop.
    void refuseCommand(std::string_view message);

    // --- command-line input (commandinput.cpp) ---
    void readCommand();

    // --- help (helpcommand.cpp) ---
    void helpCommand();  // "h", optionally followed by a topic letter

    // --- file routines and commands (files.cpp, filecommands.cpp) ---
    // Reads a file after line range.first; false when it could not be opened.
    bool readFile(const std::string& name, bool reportNew);
    // Writes lines range.first..range.last, replacing the file; false on any failure.
    bool writeRange(const std::string& name);
    void editCommand();
    void readFileCommand();
    void writeCommand();
    void fileCommand();
    void quitCommand();
    // The refusal of "e" and "q": true after showing "?no write" and the file name, when the
    // text has unwritten changes and the command just before was not refused so already.
    bool refuseUnwritten();

    // --- child programs (children.cpp) ---
    // Starts a command line and waits: the child's exit status, 127 when it cannot start. The
    // child gets the line's command, not its text re-split: names stay whole.
    int runCommandLine(const commandlines::ChildLine& line);
    // The same for a child that writes to the console: the screen is handed over first and
    // taken back after the user has seen the output.
    int runCommandLineOnConsole(const commandlines::ChildLine& line);

    // --- build and run (buildcommands.cpp) and the error list (errorlist.cpp) ---
    void compile();     // "C"
    void paragraph();   // "P"
    void submit();      // "S"
    void wel();         // "L"
    void runProgram();  // "R"
    void nextError();   // "E", "N"
    // Releases every line's messages (the header line's too).
    void clearErrors();
    // Reads an error file and attaches its messages; with `processTable` a run's process table
    // is copied to processTableOutput. An unreadable file changes nothing.
    void readErrorFile(const std::string& name, bool processTable);
    // Lines 1..lineCount to the work source; false (after the write's notice) when it failed.
    bool writeWorkSource();

    // --- movement and display (movecommands.cpp) ---
    void gotoCommand();      // ";"
    void lineUpDown();       // up and down arrows
    void halfPage();         // "<", ">"
    void placeWindow();      // "[", "]"
    void showNumber();       // "="
    void discardMessages();  // "X"
    void showVersion();      // "V"
    void redrawCommand();    // Ctrl-R
    void colourCommand();    // Alt-C
    void noOperation();      // "#", Ctrl-Z, "z", "G", "I", "Q", Ctrl-N
    void badCommand();       // any other character

    // --- marking mode (marking.cpp) ---
    void markCommand();  // "m" outside marking mode: start at line first
    void markMove();     // "+", "-", arrows, "<", ">" while marking
    void endMarking();   // "m" while marking
    void writeMarked();  // "w" while marking: write the marked range, end marking

    // --- delete, substitute, search and global (deletecommand.cpp, substitute.cpp, search.cpp,
    // global.cpp); the pattern rules are in patterns.h ---
    void deleteLines();   // "d": lines range.first..range.last become the saved lines
    void substitute();    // "s"
    void search();        // "/", "?", "n", "p"
    void windowSearch();  // "{", "}"
    void global();        // "g"
    // Set by a caller around one call of deleteLines, substitute or search, false otherwise:
    // no window update (the caller brings the window up to date once at its end), and no
    // "?not found" from a substitute.
    bool quiet = false;
    std::int32_t lastChanged = 0;  // the last line a substitute changed, or the one it began on

    // --- state ---
    bios::Backend& backend;
    bios::Bios bios;
    dos::BreakFlag breakFlag;
    screen::Terminal terminal;
    LineStore store;
    screen::Window window;
    Settings settings;
    WorkClaim workClaim;

    std::string commandBuffer;
    CommandRange range;
    std::uint64_t commandNumber = 0;     // commands read by the main loop so far
    std::uint64_t noWriteRefusedAt = 0;  // the command refused with "?no write", 0 for none
    bool markingMode = false;
    std::int32_t markStart = 0;

    std::string fileName;           // at most 50 characters
    std::string alternateFileName;  // at most 50 characters
    std::string statusText;         // report of the last readFile
    std::string pattern;            // remembered search pattern
    std::string replacement;        // remembered replacement

    // The error list.
    std::int32_t errorCount = 0;  // messages attached by the last readErrorFile
    bool foreignErrors = false;   // a message named another file than workSource and fileName
    int processTableOutput = 1;   // where a run's process table is copied: standard output

    // --- text commands (textcommands.cpp) ---
    void appendCommand();   // "a": a new line after line first, then the change loop
    void insertCommand();   // "i": a new line before line first, then the change loop
    void changeCommand();   // "c", " ", right arrow: the change loop from line first
    void copyCommand();     // "t": copies of lines first..last become the saved lines
    void putBackCommand();  // "u": the saved lines go back before line first
    void joinCommand();     // "j": lines first..last (first and the next one) become one
    // Edits lines from line first on, one after the other, as the keys that leave a line
    // say: up and down move, Enter (and a move past either end) opens a new line.
    void changeLoop();
    screen::LineEditor lineEditor{window};

private:
    // False when no work file number can be claimed: the run ends with status 1.
    bool startUp(const std::vector<std::string>& arguments);
    void cursorToCurrentRow();
    bool writeLines(const std::string& name);
};

// The command characters as one-byte strings, for building commandBuffer.
std::string commandText(unsigned char key);

// The help file "h" shows for the text after its command letter: `helpFile` followed by "." and
// the topic letter for "e", "i" and "l" (leading blanks skipped), `helpFile` itself otherwise.
std::string helpFileFor(std::string_view helpFile, std::string_view argument);

// main() of pcwen and tiwen: the backend from the environment, the settings from the program
// file and the environment variables.
int runEnvironment(int argc, char** argv);

}  // namespace editor
