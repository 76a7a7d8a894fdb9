// rm.com, the stand-in for the outside tool rm: removes the named DOS files.
//   rm [-f] name...   with -f a missing file is no error.
// Status 0 when every name was removed (or was missing under -f), else 1 with a message.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/dos/files.h"

int main(int argc, char** argv) {
    bool force = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
        const std::string_view option = argv[first];
        if (option == "--") {
            ++first;
            break;
        }
        if (option != "-f") {
            std::fprintf(stderr, "rm: unknown option %s\n", argv[first]);
            return 1;
        }
        force = true;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        if (dos::deleteFile(argv[i])) continue;
        if (force && errno == ENOENT) continue;
        std::fprintf(stderr, "rm: cannot remove %s: %s\n", argv[i], std::strerror(errno));
        status = 1;
    }
    if (first == argc && !force) {
        std::fprintf(stderr, "rm: no file named\n");
        status = 1;
    }
    return status;
}
