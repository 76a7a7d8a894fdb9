// The semantic error reporter as one program object: load the identifier table file (the I/O
// package's file 1, the first command-line argument), then filter standard input to standard
// output. Failures are the I/O package's IoError; `run` returns the exit status 0 otherwise.
#pragma once

#include "faultmsg/identifiers.h"
#include "iopkg/iopkg.h"

namespace faultmsg {

class FaultMsg {
public:
    // `io` has its arguments bound; a test may filter other open files than the standard ones.
    int run(iopkg::IoPackage& io, int input = iopkg::stdInput, int output = iopkg::stdOutput);

    const IdentifierTable& identifiers() const { return identifiers_; }

private:
    IdentifierTable identifiers_;
};

}  // namespace faultmsg
