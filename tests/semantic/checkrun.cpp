/*
 * Copies the library into a workspace's inc/ directory once, then passes each source text through
 * three programs that hand their results on as files there. A failing stage does not stop the
 * later ones; its output and status are still collected, so a test sees everything in one
 * CheckRun.
 */
#include "tests/semantic/checkrun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "install/distribution.h"

namespace semantic::test {

namespace {

std::string binDir() {
    // An empty variable counts as unset, and the compiled-in macro of the same name is used.
    const char* env = std::getenv("HV_BIN_DIR");
    return env && *env ? env : HV_BIN_DIR;
}

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

}  // namespace

std::string sourceFile(const std::string& relative) {
    // Binary mode keeps carriage returns; a file that cannot be opened yields an empty string.
    std::ifstream in(std::string(HV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

CheckSpace::CheckSpace() {
    for (const install::DistFile& f : install::distributionStep(install::Step::includes)) {
        std::string installed(f.installed);
        // Drops the first path component. Without a backslash, npos + 1 wraps to 0 and nothing is
        // erased.
        installed.erase(0, installed.find('\\') + 1);
        std::string from(f.source(install::Machine::ibm));
        for (char& c : from)
            if (c == '\\') c = '/';
        space_.write("inc/" + installed, sourceFile("dist/disk2/" + from));
    }
}

CheckRun CheckSpace::check(const std::string& source) const {
    space_.write("a.hv", source);
    CheckRun run;
    std::string text;
    run.lexgramStatus = space_.run("lexgram", {"a.hv", "a.tok", "a.ids", "-I", "inc/"},
                                   "lexgram.out", "lexgram.err");
    space_.read("lexgram.out", text);
    run.messages = withoutCarriageReturns(text);
    run.status = space_.run("semantic", {"a.tok", "a.ids", "a.chk"}, "semantic.out", "semantic.err");
    // faultmsg reads the coded lines on its standard input.
    const std::string dir = space_.dir().string();
    // The cd affects only the child shell, but a relative binDir() would resolve from the
    // workspace.
    const std::string command = "cd '" + dir + "' && '" + binDir() +
                                "/faultmsg' a.ids <semantic.out >faultmsg.out 2>faultmsg.err";
    const int raw = std::system(command.c_str());
    // WEXITSTATUS means something only after WIFEXITED holds.
    if (raw == -1 || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) run.messages += "(faultmsg failed)\n";
    space_.read("faultmsg.out", text);
    run.messages += withoutCarriageReturns(text);
    space_.read("semantic.err", text);
    run.messages += text;
    run.hasChecked = space_.read("a.chk", run.checkedFile);
    return run;
}

}  // namespace semantic::test
