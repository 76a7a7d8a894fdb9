// The two phases of a run: load the identifier table, filter the code stream.
#include "faultmsg/faultmsg.h"

#include "faultmsg/codefilter.h"

namespace faultmsg {

constexpr int identifierFile = 1;

int FaultMsg::run(iopkg::IoPackage& io, int input, int output) {
    io.open(identifierFile, iopkg::Mode::read, iopkg::Kind::text);
    identifiers_.load(io, identifierFile);
    io.close(identifierFile);

    CodeFilter(io, identifiers_, input, output).run();
    io.flush(output);  // a failed write is reported here, not lost at exit
    return 0;
}

}  // namespace faultmsg
