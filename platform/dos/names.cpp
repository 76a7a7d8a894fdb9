// The one place where DOS file names become host paths.
#include "platform/dos/names.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>

namespace dos {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string slashes(std::string_view name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// $HOME, or the password entry's home directory when HOME is unset or empty.
std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return ".";
}

}  // namespace

std::string driveTree() {
    const char* tree = std::getenv("HVDRIVES");
    if (tree != nullptr && *tree != '\0') return tree;
    return homeDirectory() + "/.halvern/drives";
}

std::string driveDirectory(char letter) {
    std::string directory = driveTree();
    directory += '/';
    directory += lowerAscii(letter);
    return directory;
}

bool isNullDevice(std::string_view dosName) {
    if (dosName.size() == 4 && dosName.back() == ':') dosName.remove_suffix(1);
    return dosName.size() == 3 && lowerAscii(dosName[0]) == 'n' && lowerAscii(dosName[1]) == 'u' &&
           lowerAscii(dosName[2]) == 'l';
}

std::string hostPath(std::string_view dosName) {
    if (isNullDevice(dosName)) return "/dev/null";
    if (dosName.size() >= 2 && isLetter(dosName[0]) && dosName[1] == ':') {
        // "X:\a" and "X:a" both name a inside the drive's directory (drives have no current
        // directory of their own here); "X:" alone is the drive's directory.
        std::string path = driveDirectory(dosName[0]);
        std::string_view rest = dosName.substr(2);
        if (!rest.empty() && rest.front() != '\\' && rest.front() != '/') path += '/';
        path += slashes(rest);
        return path;
    }
    return slashes(dosName);
}

}  // namespace dos
