// install: sets the system up from the distribution diskettes; takes no arguments and talks
// through standard input and output.
#include "install/console.h"
#include "install/installer.h"
#include "iopkg/iopkg.h"
#include "platform/dos/disk.h"

int main() {
    iopkg::IoPackage io;
    install::IoConsole console(io);
    const dos::FreeSpaceService disk;
    install::Installer installer(console, io, disk);
    return iopkg::runPass(io, [&] { return installer.run(); });
}
