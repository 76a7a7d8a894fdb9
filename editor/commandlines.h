// The command lines the environment starts outside programs with. Each is built from its parts
// in order and comes in two forms: the text, the parts joined by single blanks except where a
// literal part brings its own, and the command the child is started with. The text is what the
// line reads as; the command is what runs.
//   In the command every file name the environment puts in (the program file, the work files,
//   redirection targets) is exactly one word or one redirection target, whatever characters
//   it holds: blanks, ">" and "2>&1" in a name never split it or redirect anything. Command
//   words (compileCommand, paragraphCommand) and the words the user typed after a command
//   letter are split at blanks by the child layer's word rules, as their text reads.
// No shell is involved anywhere; nothing is quoted in the text.
#pragma once

#include <string>
#include <string_view>

#include "editor/settings.h"
#include "platform/dos/child.h"

namespace editor::commandlines {

struct ChildLine {
    std::string text;
    dos::CommandLine command;
};

// Edit and compile: remove the work program.
ChildLine removeWorkProgram(const Settings& s);
// Edit: copy the program file P to the work program (status 0: the copy is current).
ChildLine copyProgramToWork(const Settings& s, std::string_view program);
// Quit: remove the program file P, then copy the work program to it.
ChildLine removeProgram(std::string_view program);
ChildLine copyWorkToProgram(const Settings& s, std::string_view program);
// Quit: remove workBase.k and workBase.exe.
ChildLine removeWorkFiles(const Settings& s);
// Compile (status greater than 0: serious errors).
ChildLine compile(const Settings& s);
// Paragraph.
ChildLine paragraph(const Settings& s);
// Submit; `rest` is the rest of the command as typed (status 0: success).
ChildLine submit(const Settings& s, std::string_view rest);
// The wel tool.
ChildLine wel(const Settings& s);
// Run; `arguments` is the rest of the run command as typed, leading blank included.
ChildLine run(const Settings& s, std::string_view arguments);
// Run when the source name ends in ".k": the work program started directly.
ChildLine runDirect(const Settings& s, std::string_view arguments);

}  // namespace editor::commandlines
