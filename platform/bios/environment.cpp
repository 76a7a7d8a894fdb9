// The choice of backend from the environment: WENKEYS set (and not empty) runs headless with
// its key script and the screen file of WENSCREEN; otherwise the console.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/bios/backend.h"
#include "platform/bios/console.h"
#include "platform/bios/headless.h"
#include "platform/bios/keyscript.h"

namespace bios {

std::unique_ptr<Backend> backendFromEnvironment() {
    const char* keysPath = std::getenv("WENKEYS");
    if (keysPath == nullptr || *keysPath == '\0') return std::make_unique<ConsoleBackend>();
    std::ifstream file(keysPath, std::ios::binary);
    std::ostringstream script;
    script << file.rdbuf();
    if (!file) {
        std::fprintf(stderr, "WENKEYS: cannot read %s\n", keysPath);
        std::exit(2);
    }
    const char* screenPath = std::getenv("WENSCREEN");
    return std::make_unique<HeadlessBackend>(parseKeyScript(script.str()),
                                             screenPath != nullptr ? screenPath : "");
}

}  // namespace bios
