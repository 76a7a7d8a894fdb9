// The file lists of the three diskettes. The names of the notes, include, library data and
// demonstration files are this distribution's own; build rules in dist.cmake lay the same files
// out on the diskettes, so the two lists must agree (the installer tests check it).
#include "install/distribution.h"

#include <array>

namespace install {

namespace {

// A file installed under its own name, the same for every machine.
constexpr DistFile same(std::string_view name, bool patched = false) {
    return DistFile{name, "", name, patched};
}

// Diskette 1, into the install directory.
constexpr std::array installDirectoryFiles = {
    same("readme.hvc"), same("release.hvc"),   same("hvc.com", true),
    same("hvs.bat"),    same("hvp.com", true), DistFile{"pcwen.exe", "tiwen.exe", "wen.exe", true},
    same("goexec.exe"), same("cp.com"),        same("rm.com"),
};

constexpr std::array<std::string_view, 4> subdirectoryNames = {"hvlib", "hvincl", "tmp", "wenhelp"};

// Diskette 1, the help files.
constexpr std::array helpFiles = {
    same("wenhelp\\help"),
    same("wenhelp\\help.e"),
    same("wenhelp\\help.i"),
    same("wenhelp\\help.l"),
};

// Diskette 2, the library's include files: the default input/output file "io" is the fourth
// and fullest of the four, io4; then the four under their own names, the general files, and the
// machine-dependent ones without their prefix.
constexpr std::array includeFiles = {
    DistFile{"hvincl\\io4", "", "hvincl\\io"},
    same("hvincl\\io1"),
    same("hvincl\\io2"),
    same("hvincl\\io3"),
    same("hvincl\\io4"),
    same("hvincl\\strings"),
    same("hvincl\\convert"),
    same("hvincl\\clock"),
    same("hvincl\\random"),
    DistFile{"hvincl\\pcbios", "hvincl\\tibios", "hvincl\\bios"},
    DistFile{"hvincl\\pcscreen", "hvincl\\tiscreen", "hvincl\\screen"},
    DistFile{"hvincl\\pcsound", "hvincl\\tisound", "hvincl\\sound"},
    DistFile{"hvincl\\pcwindow", "hvincl\\tiwindow", "hvincl\\window"},
};

// Diskette 2, into the library directory.
constexpr std::array libraryFiles = {
    same("hvlib\\hvstart.obj"),
    same("hvlib\\hvmain.obj"),
    same("hvlib\\hvkers.obj"),
    same("hvlib\\lexgram.exe"),
    same("hvlib\\semantic.exe"),
    same("hvlib\\faultmsg.exe"),
    same("hvlib\\alloc.exe"),
    same("hvlib\\opcodes.dat"),
    same("hvlib\\patterns.dat"),
    DistFile{"hvlib\\pcmach.lib", "hvlib\\timach.lib", "hvlib\\mach.lib"},
};

// Diskette 3, into the library directory.
constexpr std::array diskThreeFiles = {
    same("hvlib\\coder.exe"),
    same("hvlib\\hvlib.lib"),
    same("hvlib\\reflow.exe"),
};

// Diskette 3, the demonstration programs.
constexpr std::array demoFiles = {
    same("hvdemo\\readme.hvc"),
    same("hvdemo\\primes.hv"),
    same("hvdemo\\buffer.hv"),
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
