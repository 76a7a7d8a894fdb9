// Runs build/bin/lexgram as a whole process in a fresh temporary directory and collects what it
// leaves: standard output and error, the exit status, the token stream as a dump and the
// identifier table file's lines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/iopkg/passrun.h"

namespace lexgram::test {

struct RunResult {
    int status = -1;         // exit status; -1 when the process did not exit normally
    std::string out;         // standard output, as written (diagnostic lines end in "\r\n")
    std::string err;         // standard error
    bool hasTokens = false;  // the token stream file exists
    std::string tokens;      // its bytes
    std::string dump;        // dumpTokens of it, identifiers named from the identifier file
    bool hasIdentifiers = false;
    std::string identifierFile;            // its bytes
    std::vector<std::string> identifiers;  // its lines without line ends
};

class Workspace {
public:
    const std::filesystem::path& dir() const { return space_.dir(); }
    void write(const std::string& name, const std::string& content) const {
        space_.write(name, content);
    }
    // Runs lexgram with `arguments` (words, no shell quoting needed for plain names) in dir();
    // the token stream is a.tok and the identifier table a.ids unless the arguments say else.
    RunResult run(const std::vector<std::string>& arguments) const;
    // lexgram a.hv a.tok a.ids on `source`.
    RunResult runSource(const std::string& source) const;

private:
    iopkg::test::PassWorkspace space_{"lexgram-test-"};
};

}  // namespace lexgram::test
