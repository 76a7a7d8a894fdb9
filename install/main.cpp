// install: sets the system up from the distribution diskettes; takes no arguments and talks
// through standard input and output.
#include <csignal>

#include "install/console.h"
#include "install/installer.h"
#include "iopkg/iopkg.h"
#include "platform/dos/disk.h"

int main() {
    // A file-size limit makes a write fail like a full disk, instead of ending the program
    // with its tree half copied.
    std::signal(SIGXFSZ, SIG_IGN);
    iopkg::IoPackage io;
    install::IoConsole console(io);
    const dos::FreeSpaceService disk;
    install::Installer installer(console, io, disk);
    // Interrupted, the run removes what it created and ends with status 1, as after a failure.
    const iopkg::RemoveOnSignal cleanUp(installer.created(), iopkg::RemoveOnSignal::End::statusOne);
    return iopkg::runPass(io, [&] { return installer.run(); });
}
