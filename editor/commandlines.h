// The command lines the environment starts outside programs with. Each is its parts in order,
// joined by single blanks except where a literal part brings its own. Names go in as they are:
// nothing is quoted or checked (no shell is involved anywhere; the child layer splits words).
#pragma once

#include <string>
#include <string_view>

#include "editor/settings.h"

namespace editor::commandlines {

// Edit and compile: remove the work program.
std::string removeWorkProgram(const Settings& s);
// Edit: copy the program file P to the work program (status 0: the copy is current).
std::string copyProgramToWork(const Settings& s, std::string_view program);
// Quit: remove the program file P, then copy the work program to it.
std::string removeProgram(std::string_view program);
std::string copyWorkToProgram(const Settings& s, std::string_view program);
// Quit: remove workBase.k and workBase.exe.
std::string removeWorkFiles(const Settings& s);
// Compile (status greater than 0: serious errors).
std::string compile(const Settings& s);
// Paragraph.
std::string paragraph(const Settings& s);
// Submit; `rest` is the rest of the command as typed (status 0: success).
std::string submit(const Settings& s, std::string_view rest);
// The wel tool.
std::string wel(const Settings& s);
// Run; `arguments` is the rest of the run command as typed, leading blank included.
std::string run(const Settings& s, std::string_view arguments);
// Run when the source name ends in ".k": the work program started directly.
std::string runDirect(const Settings& s, std::string_view arguments);

}  // namespace editor::commandlines
