// The file lists of the three diskettes. The names of the notes, include, library data and
// demonstration files are this distribution's own; build rules in dist.cmake lay the same files
// out on the diskettes, so the two lists must agree (the installer tests check it).
#include "install/distribution.h"

#include <array>

namespace install {

namespace {

// Diskette 1, into the install directory.
constexpr std::array installDirectoryFiles = {
    DistFile{"readme.hvc", "", "readme.hvc"}, DistFile{"release.hvc", "", "release.hvc"},
    DistFile{"hvc.com", "", "hvc.com", true}, DistFile{"hvs.bat", "", "hvs.bat"},
    DistFile{"hvp.com", "", "hvp.com", true}, DistFile{"pcwen.exe", "tiwen.exe", "wen.exe", true},
    DistFile{"goexec.exe", "", "goexec.exe"}, DistFile{"cp.com", "", "cp.com"},
    DistFile{"rm.com", "", "rm.com"},
};

constexpr std::array<std::string_view, 4> subdirectoryNames = {"hvlib", "hvincl", "tmp", "wenhelp"};

// Diskette 1, the help files.
constexpr std::array helpFiles = {
    DistFile{"wenhelp\\help", "", "wenhelp\\help"},
    DistFile{"wenhelp\\help.e", "", "wenhelp\\help.e"},
    DistFile{"wenhelp\\help.i", "", "wenhelp\\help.i"},
    DistFile{"wenhelp\\help.l", "", "wenhelp\\help.l"},
};

// Diskette 2, the library's include files: the default input/output file "io" is the fourth
// and fullest of the four, io4; then the four under their own names, the general files, and the
// machine-dependent ones without their prefix.
constexpr std::array includeFiles = {
    DistFile{"hvincl\\io4", "", "hvincl\\io"},
    DistFile{"hvincl\\io1", "", "hvincl\\io1"},
    DistFile{"hvincl\\io2", "", "hvincl\\io2"},
    DistFile{"hvincl\\io3", "", "hvincl\\io3"},
    DistFile{"hvincl\\io4", "", "hvincl\\io4"},
    DistFile{"hvincl\\strings", "", "hvincl\\strings"},
    DistFile{"hvincl\\convert", "", "hvincl\\convert"},
    DistFile{"hvincl\\clock", "", "hvincl\\clock"},
    DistFile{"hvincl\\random", "", "hvincl\\random"},
    DistFile{"hvincl\\pcbios", "hvincl\\tibios", "hvincl\\bios"},
    DistFile{"hvincl\\pcscreen", "hvincl\\tiscreen", "hvincl\\screen"},
    DistFile{"hvincl\\pcsound", "hvincl\\tisound", "hvincl\\sound"},
    DistFile{"hvincl\\pcwindow", "hvincl\\tiwindow", "hvincl\\window"},
};

// Diskette 2, into the library directory.
constexpr std::array libraryFiles = {
    DistFile{"hvlib\\hvstart.obj", "", "hvlib\\hvstart.obj"},
    DistFile{"hvlib\\hvmain.obj", "", "hvlib\\hvmain.obj"},
    DistFile{"hvlib\\hvkers.obj", "", "hvlib\\hvkers.obj"},
    DistFile{"hvlib\\lexgram.exe", "", "hvlib\\lexgram.exe"},
    DistFile{"hvlib\\semantic.exe", "", "hvlib\\semantic.exe"},
    DistFile{"hvlib\\faultmsg.exe", "", "hvlib\\faultmsg.exe"},
    DistFile{"hvlib\\alloc.exe", "", "hvlib\\alloc.exe"},
    DistFile{"hvlib\\opcodes.dat", "", "hvlib\\opcodes.dat"},
    DistFile{"hvlib\\patterns.dat", "", "hvlib\\patterns.dat"},
    DistFile{"hvlib\\pcmach.lib", "hvlib\\timach.lib", "hvlib\\mach.lib"},
};

// Diskette 3, into the library directory.
constexpr std::array diskThreeFiles = {
    DistFile{"hvlib\\coder.exe", "", "hvlib\\coder.exe"},
    DistFile{"hvlib\\hvlib.lib", "", "hvlib\\hvlib.lib"},
    DistFile{"hvlib\\reflow.exe", "", "hvlib\\reflow.exe"},
};

// Diskette 3, the demonstration programs.
constexpr std::array demoFiles = {
    DistFile{"hvdemo\\readme.hvc", "", "hvdemo\\readme.hvc"},
    DistFile{"hvdemo\\primes.hv", "", "hvdemo\\primes.hv"},
    DistFile{"hvdemo\\buffer.hv", "", "hvdemo\\buffer.hv"},
};

static_assert(includeFiles.size() == 13);

}  // namespace

std::span<const DistFile> distributionStep(Step step) {
    switch (step) {
    case Step::installDirectory: return installDirectoryFiles;
    case Step::help: return helpFiles;
    case Step::includes: return includeFiles;
    case Step::library: return libraryFiles;
    case Step::diskThree: return diskThreeFiles;
    case Step::demos: return demoFiles;
    }
    return {};
}

std::span<const std::string_view> subdirectories() { return subdirectoryNames; }

}  // namespace install
