// The semantic pass as a whole: the bytes of the token stream and of the identifier table in,
// the diagnostic lines, the checked program and the exit status out.
//
// Command line of the program: semantic tokens identifiers checked
//   tokens       the token stream file lexgram wrote;
//   identifiers  the identifier table file lexgram wrote;
//   checked      the checked-program file to write (checkedfile.h); it is written only when no
//                serious error was found, and removed otherwise.
// Diagnostics go to standard output (diagnostics.h). A damaged stream or table gives the one
// line "semantic: the token stream is damaged at byte N" (or "the identifier table is damaged
// at byte N"). Exit status: 1 after a serious error, a damaged input or a file that cannot be
// read or written; otherwise 0 (warnings only, or nothing).
#pragma once

#include <string>

#include "semantic/checked.h"

namespace semantic {

struct PassResult {
    int status = 0;
    std::string output;        // the diagnostic lines
    bool clean = false;        // no serious error: `program` is complete
    CheckedProgram program;
};

PassResult checkProgram(const std::string& tokens, const std::string& identifiers);

}  // namespace semantic
