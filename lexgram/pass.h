// The front-end pass: one run of lexgram over a source file and its include files.
//   lexgram source tokens identifiers [ -I directory ]
// Owns the modules of the pass (diagnostics sink, identifier table, and the parser with its
// scanner and token stream) and runs them in the pass's order; the token stream goes to file 2,
// the identifier table to file 3, the diagnostics to standard output. Both outputs are written
// beside their files and take their places only when closed at the end, so that neither ever
// replaces the source or an include (one that is fails as "unable to open file", status 1), and
// a run that fails on the way, or is ended by a signal, leaves them as they were.
#pragma once

#include <memory>

#include "iopkg/iopkg.h"
#include "lexgram/diagnostics.h"
#include "lexgram/idtable.h"
#include "lexgram/parser.h"
#include "lexgram/scanner.h"
#include "lexgram/tokenstream.h"

namespace lexgram {

class Pass {
public:
    static constexpr int sourceFile = 1;
    static constexpr int tokenFile = 2;
    static constexpr int identifierFile = 3;

    // `io` has its files bound to the command-line arguments already.
    explicit Pass(iopkg::IoPackage& io);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // Runs the pass with the program's arguments (argv[0] is the program name) and gives the
    // exit status: 1 if the parser reported anything or the pass was aborted, else 0.
    int run(int argc, const char* const* argv);

private:
    // An output file that is the source file or the other output would destroy it: such a
    // command line fails as an output that cannot be opened (IoError, "unable to open file"),
    // before any file is opened or written.
    void refuseClashingOutputs() const;

    iopkg::IoPackage& io_;
    Diagnostics diagnostics_;
    IdentifierTable identifiers_;
    Parser parser_;
};

// The whole program: binds the I/O package's files, builds a fresh pass and runs it; an I/O
// failure becomes its line on standard error and status 1.
int runLexgram(int argc, const char* const* argv);

}  // namespace lexgram
