// The choice of backend from the environment: WENKEYS set (and not empty) runs headless with
// its key script and the screen file of WENSCREEN; otherwise the console.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/bios/backend.h"
#include "platform/bios/console.h"
#include "platform/bios/headless.h"
#include "platform/bios/keyscript.h"
#include "platform/bios/programend.h"

namespace bios {

namespace {

// The whole of the file at `path`; none when it cannot be opened or read (a directory, say).
std::optional<std::string> readWholeFile(const char* path) {
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(file);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(file);
    return text;
}

}  // namespace

std::unique_ptr<Backend> backendFromEnvironment() {
    const char* keysPath = std::getenv("WENKEYS");
    if (keysPath == nullptr || *keysPath == '\0') return std::make_unique<ConsoleBackend>();
    const std::optional<std::string> script = readWholeFile(keysPath);
    if (!script) {
        std::fprintf(stderr, "WENKEYS: cannot read %s\n", keysPath);
        throw ProgramEnd{2};
    }
    const char* screenPath = std::getenv("WENSCREEN");
    return std::make_unique<HeadlessBackend>(parseKeyScript(*script),
                                             screenPath != nullptr ? screenPath : "");
}

}  // namespace bios
