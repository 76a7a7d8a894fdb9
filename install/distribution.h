// The distribution the installer copies: every file of the three diskettes, in the order of
// copying, with the name it is installed under and whether its install path is patched.
// Source names are relative to the diskette's root (the current directory); installed names are
// relative to the install directory. Machine-dependent files have a pc-prefixed source for the
// IBM PC (machine types I and N) and a ti-prefixed one for the TI-Pro (T).
#pragma once

#include <span>
#include <string_view>

namespace install {

enum class Machine { ibm, ti, neither };

struct DistFile {
    std::string_view pcSource;
    std::string_view tiSource;  // empty: the same file for every machine
    std::string_view installed;
    bool patched = false;  // carries the install path whose drive letter is written

    std::string_view source(Machine machine) const {
        return machine == Machine::ti && !tiSource.empty() ? tiSource : pcSource;
    }
};

// One group of copies, made one after another without a question in between.
enum class Step { installDirectory, help, includes, library, diskThree, demos };

std::span<const DistFile> distributionStep(Step step);

// The subdirectories created between the first two steps, in this order; the demo directory.
std::span<const std::string_view> subdirectories();
constexpr std::string_view demoDirectory = "hvdemo";

// The marker files by which diskettes 2 and 3 are recognised, and their labels.
struct Diskette {
    std::string_view label;
    std::string_view marker;
};
constexpr Diskette diskTwo{"Disk 2 of 3", "disk2"};
constexpr Diskette diskThree{"Disk 3 of 3", "disk3"};

}  // namespace install
