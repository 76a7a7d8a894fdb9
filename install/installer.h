// The installer's dialogue: drive, free space, install directory, machine type, the three
// diskettes and the optional demonstration programs, run once straight through. Every failure
// writes its text and ends the run with status 1; nothing done before it is undone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "install/console.h"
#include "install/distribution.h"
#include "iopkg/iopkg.h"
#include "platform/dos/disk.h"

namespace install {

constexpr std::uint64_t installSpace = 940000;  // free bytes needed for the installation
constexpr std::uint64_t demoSpace = 25000;      // still needed afterwards for the demos

class Installer {
public:
    Installer(Console& console, iopkg::IoPackage& io, const dos::FreeSpaceService& disk);

    // The whole dialogue: 0 after "Installation complete.", 1 after a failure. Failures of the
    // I/O package during the patch are thrown as IoError.
    int run();

private:
    dos::FreeSpace askDrive();  // the free space of the drive chosen
    void askMachine();
    void changeDiskette(const Diskette& diskette);
    bool askDemos();
    void copyStep(Step step);
    void copyOne(const DistFile& file);
    void makeDirectory(const std::string& path);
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
};

}  // namespace install
