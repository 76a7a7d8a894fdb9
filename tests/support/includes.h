// Test helper: the include directory of the distribution laid out as the installer lays it out
// for the IBM PC: every file of dist/disk2/hvincl, io4 also as io, and the machine-dependent
// files pcbios, pcscreen, pcsound, pcwindow also without their "pc".
#pragma once

#include <filesystem>
#include <string>

namespace includes {

inline void install(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(HV_SOURCE_DIR) / "dist" / "disk2" / "hvincl";
    fs::create_directories(target);
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        fs::copy_file(entry.path(), target / name);
        if (name.starts_with("pc")) fs::copy_file(entry.path(), target / name.substr(2));
    }
    fs::copy_file(source / "io4", target / "io");
}

}  // namespace includes
