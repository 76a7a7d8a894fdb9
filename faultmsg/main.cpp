// faultmsg IDENTIFIERS < coded-stream > messages
#include "faultmsg/faultmsg.h"
#include "iopkg/iopkg.h"

// Runs the reporter over the bound arguments; what `runPass` returns is the exit status.
int main(int argc, char** argv) {
    iopkg::IoPackage io;
    io.bindArguments(argc, argv);
    faultmsg::FaultMsg program;
    return iopkg::runPass(io, [&] { return program.run(io); });
}
