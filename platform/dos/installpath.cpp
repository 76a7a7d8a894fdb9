// The patchable install path. It is read through a volatile pointer so that the compiler keeps
// the bytes in the program file and reads them at run time instead of folding the literal.
#include "platform/dos/installpath.h"

extern "C" {
// The one place the install path lives in the program file; patched by the installer.
extern const char hvInstallPath[dos::installPathLength + 1];
[[gnu::used]] const char hvInstallPath[dos::installPathLength + 1] = "c:\\varisk";
}

namespace dos {

std::string installDirectory() {
    const volatile char* p = hvInstallPath;
    std::string path;
    for (int i = 0; i < installPathLength; ++i) path.push_back(p[i]);
    return path;
}

}  // namespace dos
