// semantic tokens identifiers checked: the compiler's semantic pass (pass.h). The three names
// are DOS names, mapped to host paths like every name the pass programs see.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "semantic/checkedfile.h"
#include "platform/dos/names.h"
#include "semantic/pass.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::printf("semantic: usage: semantic tokens identifiers checked\n");
        return 1;
    }
    std::string tokens, identifiers;
    if (!semantic::readWholeFile(dos::hostPath(argv[1]), tokens)) {
        std::printf("semantic: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!semantic::readWholeFile(dos::hostPath(argv[2]), identifiers)) {
        std::printf("semantic: cannot read %s\n", argv[2]);
        return 1;
    }
    const semantic::PassResult result = semantic::checkProgram(tokens, identifiers);
    std::fwrite(result.output.data(), 1, result.output.size(), stdout);
    // A checked program of an earlier run goes, so that none is left beside a program with
    // errors; only a file is removed: a device named as the output (the null device) stays.
    const std::string checked = dos::hostPath(argv[3]);
    struct stat old {};
    if (::lstat(checked.c_str(), &old) == 0 && (S_ISREG(old.st_mode) || S_ISLNK(old.st_mode)))
        std::remove(checked.c_str());
    if (result.clean && !semantic::writeCheckedFile(checked, result.program)) {
        std::printf("semantic: cannot write %s\n", argv[3]);
        return 1;
    }
    std::fflush(stdout);
    return result.status;
}
