// hvc.com, the stand-in for the compiler driver:
//   hvc [option...] [-o program] source
// It runs the front-end pass lexgram on the source, with the include directory the
// environment works out ("HVCINC", else the install directory's hvincl), so that its
// diagnostic lines ("Line n of file: message") reach standard output. When lexgram found no
// syntax error it runs the semantic pass, whose coded diagnostics go through faultmsg with the
// identifier table, so that they too reach standard output as message lines. When the program
// checked clean (warnings at most) the code generator coder builds the program file named by
// -o (else the source's name with ".exe"); its own diagnostics (a routine the run-time library
// lacks) are lines of the same form. The status is 0 exactly when the program was built, with
// nothing more said; 1 when a pass found errors or could not run. Other options are accepted
// and have no effect. The token stream, the identifier table, the semantic pass's coded output
// and the checked program are written beside the program file and removed afterwards (the
// front end's two only when lexgram wrote them: a file of that name that lexgram refused to
// replace stays).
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

// The pass program's host path, or empty after the "not built" line.
std::string passProgram(const char* name) {
    std::string path = drivers::findPassProgram(name);
    if (path.empty())
        std::printf("hvc: %s is not built (looked for %s)\n", name,
                    drivers::searchedPlaces(name).c_str());
    return path;
}

// The one line for a pass that could not run or ended abnormally; false then.
bool passRan(const char* name, const std::string& path, int status) {
    if (status == 127) {
        std::printf("hvc: cannot start %s (%s)\n", name, path.c_str());
        return false;
    }
    if (status > 1) {
        std::printf("hvc: %s ended with status %d\n", name, status);
        return false;
    }
    return true;
}

// The semantic pass on the front end's output, its lines expanded by faultmsg onto standard
// output. True when the program checked clean.
bool check(const std::string& tokens, const std::string& identifiers, const std::string& coded,
           const std::string& checked) {
    const std::string semantic = passProgram("semantic");
    if (semantic.empty()) return false;
    const std::string faultmsg = passProgram("faultmsg");
    if (faultmsg.empty()) return false;
    const int codedOut = dos::createFile(coded);
    if (codedOut < 0) {
        std::printf("hvc: cannot write %s\n", coded.c_str());
        return false;
    }
    const int status = drivers::runPass(semantic, {tokens, identifiers, checked}, codedOut);
    dos::closeFile(codedOut);
    const int codedIn = dos::openFile(coded, dos::Access::read);
    if (codedIn < 0) {
        std::printf("hvc: cannot read %s\n", coded.c_str());
        return false;
    }
    std::fflush(stdout);
    const int expanded = drivers::runPass(faultmsg, {identifiers}, -1, codedIn);
    dos::closeFile(codedIn);
    if (!passRan("faultmsg", faultmsg, expanded) || expanded != 0) return false;
    return passRan("semantic", semantic, status) && status == 0;
}

// The code generator on the checked program: true when it wrote the program file.
bool build(const std::string& checked, const std::string& program) {
    const std::string coder = passProgram("coder");
    if (coder.empty()) return false;
    std::fflush(stdout);
    const int status = drivers::runPass(coder, {checked, program});
    return passRan("coder", coder, status) && status == 0;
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
    const std::string lexgram = passProgram("lexgram");
    if (lexgram.empty()) return 1;
    const std::string base = withoutEnding(program.empty() ? source : program);
    const std::string tokens = base + ".tok";
    const std::string identifiers = base + ".idt";
    const std::string coded = base + ".sem";
    const std::string checked = base + ".chk";
    std::fflush(stdout);
    const std::optional<FileIdentity> tokensBefore = identityOf(tokens);
    const std::optional<FileIdentity> identifiersBefore = identityOf(identifiers);
    const int status =
        drivers::runPass(lexgram, {source, tokens, identifiers, "-I", drivers::includeDirectory()});
    const bool clean = passRan("lexgram", lexgram, status) && status == 0 &&
                       check(tokens, identifiers, coded, checked);
    const bool built = clean && build(checked, program.empty() ? base + ".exe" : program);
    removeIfWritten(tokens, tokensBefore);
    removeIfWritten(identifiers, identifiersBefore);
    for (const std::string& name : {coded, checked}) dos::deleteFile(name);
    return built ? 0 : 1;
}
