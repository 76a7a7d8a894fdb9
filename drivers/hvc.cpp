// hvc.com, the stand-in for the compiler driver, as far as this system reaches:
//   hvc [option...] [-o program] source
// It runs the front-end pass lexgram on the source, with the include directory the
// environment works out ("HVCINC", else the install directory's hvincl), so that its
// diagnostic lines ("Line n of file: message") reach standard output. There is no semantic
// pass, code generator or linker here, so no program is ever built: the status is 0 never,
// 1 when the front end found errors or could not run, and 1 after one line saying so when it
// found none. Other options are accepted and have no effect. The token stream and the
// identifier table are written beside the program file and removed afterwards (only when
// lexgram wrote them: a file of that name that lexgram refused to replace stays).
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/passprograms.h"
#include "platform/dos/files.h"
#include "platform/dos/names.h"

namespace {

// The name without its ending (the part from the last "." after the last "\", ":" or "/").
std::string withoutEnding(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t separator = name.find_last_of("\\/:");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return name;
    return name.substr(0, dot);
}

// lexgram puts each output in place as a new file: a name that reaches the same file as
// before the run was not written (lexgram refused it, being the source or an include) and stays.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& name) {
    struct stat st {};
    if (::stat(dos::hostPath(name).c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

void removeIfWritten(const std::string& name, const std::optional<FileIdentity>& before) {
    const std::optional<FileIdentity> now = identityOf(name);
    if (now && now != before) dos::deleteFile(name);
}

}  // namespace

int main(int argc, char** argv) {
    std::string program, source;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-o" && i + 1 < argc) {
            program = argv[++i];
        } else if (word.size() > 1 && word[0] == '-') {
            continue;
        } else if (source.empty()) {
            source = word;
        } else {
            std::printf("hvc: more than one source named: %s\n", argv[i]);
            return 2;
        }
    }
    if (source.empty()) {
        std::printf("hvc: usage: hvc [-o program] source\n");
        return 2;
    }
    const std::string lexgram = drivers::findPassProgram("lexgram");
    if (lexgram.empty()) {
        std::printf("hvc: lexgram is not built (looked for %s)\n",
                    drivers::searchedPlaces("lexgram").c_str());
        return 1;
    }
    const std::string base = withoutEnding(program.empty() ? source : program);
    const std::string tokens = base + ".tok";
    const std::string identifiers = base + ".idt";
    std::fflush(stdout);
    const std::optional<FileIdentity> tokensBefore = identityOf(tokens);
    const std::optional<FileIdentity> identifiersBefore = identityOf(identifiers);
    const int status =
        drivers::runPass(lexgram, {source, tokens, identifiers, "-I", drivers::includeDirectory()});
    removeIfWritten(tokens, tokensBefore);
    removeIfWritten(identifiers, identifiersBefore);
    if (status == 127) {
        std::printf("hvc: cannot start lexgram (%s)\n", lexgram.c_str());
        return 1;
    }
    if (status > 1) {
        std::printf("hvc: lexgram ended with status %d\n", status);
        return 1;
    }
    if (status == 0) {
        std::printf(
            "hvc: no syntax errors; no program built: the semantic pass, code generator and "
            "linker are not part of this system\n");
    }
    return 1;
}
