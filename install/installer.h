// The installer's dialogue: drive, free space, install directory, machine type, the three
// diskettes and the optional demonstration programs, run once straight through. Every failure
// writes its text and ends the run with status 1, after removing what the run created: the
// install directory with everything in it (the run creates it, or stops before anything). The
// record of what was created is there for a signal handler to remove it too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "install/console.h"
#include "install/distribution.h"
#include "iopkg/createdfiles.h"
#include "iopkg/iopkg.h"
#include "platform/dos/disk.h"

namespace install {

constexpr std::uint64_t installSpace = 940000;  // free bytes needed for the installation
constexpr std::uint64_t demoSpace = 25000;      // still needed afterwards for the demos

class Installer {
public:
    Installer(Console& console, iopkg::IoPackage& io, const dos::FreeSpaceService& disk);

    // The whole dialogue: 0 after "Installation complete.", 1 after a failure. Failures of the
    // I/O package during the patch are thrown as IoError, once what was created is removed.
    int run();
    // The directories and files this run has created, newest last.
    const iopkg::CreatedFiles& created() const { return created_; }

private:
    dos::FreeSpace askDrive();  // the free space of the drive chosen
    void askMachine();
    void changeDiskette(const Diskette& diskette);
    bool askDemos();
    void copyStep(Step step);
    void copyOne(const DistFile& file);
    void makeDirectory(const std::string& path);
    void record(const std::string& path, iopkg::CreatedFiles::Kind kind);
    std::string reply();
    int driveNumber() const;  // 1 for A, 2 for B ...
    static std::uint64_t freeBytes(const dos::FreeSpace& space);
    [[noreturn]] void fail(std::string_view text);

    Console& console_;
    iopkg::IoPackage& io_;
    const dos::FreeSpaceService& disk_;
    char letter_ = 'c';
    std::string installPath_;
    Machine machine_ = Machine::ibm;
    iopkg::CreatedFiles created_;
};

}  // namespace install
