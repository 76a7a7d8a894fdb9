// The paragrapher: one run of reflow over a source file.
//   reflow source [ -n... ]
// Owns the modules of the run (diagnostics sink, formatter, and the parser with its scanner) and
// runs them in order; the formatted program and the scanner's diagnostics go to standard
// output, the parser's diagnostics and table-program failure reports to standard error.
#pragma once

#include "iopkg/iopkg.h"
#include "reflow/diagnostics.h"
#include "reflow/format.h"
#include "reflow/parser.h"

namespace reflow {

class Paragrapher {
public:
    // `io` has its files bound to the command-line arguments already. The parser's diagnostics
    // and the table-program failure reports go to `errorFile` (standard error in the program).
    explicit Paragrapher(iopkg::IoPackage& io, int errorFile = iopkg::stdError);
    Paragrapher(const Paragrapher&) = delete;
    Paragrapher& operator=(const Paragrapher&) = delete;

    // Formats the source (file 1) and gives the exit status: 1 if the parser reported anything
    // or the run was aborted, else 0. An argument 2 beginning with "-n" selects 80 columns.
    int run();

private:
    iopkg::IoPackage& io_;
    Diagnostics diagnostics_;
    Formatter formatter_;
    Parser parser_;
};

// The whole program: binds the I/O package's files, builds a fresh paragrapher and runs it; an
// I/O failure becomes its line on standard error and status 1.
int runReflow(int argc, const char* const* argv);

}  // namespace reflow
