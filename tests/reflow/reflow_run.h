// Runs build/bin/reflow as a whole process in a fresh temporary directory and collects its
// standard output (also with the carriage returns of its line ends taken out), standard error
// and exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/iopkg/passrun.h"

namespace reflow::test {

struct RunResult {
    int status = -1;  // exit status; -1 when the process did not exit normally
    std::string raw;  // standard output as written
    std::string out;  // the same without carriage returns
    std::string err;  // standard error, without carriage returns
};

class Workspace {
public:
    const std::filesystem::path& dir() const { return space_.dir(); }
    void write(const std::string& name, const std::string& content) const {
        space_.write(name, content);
    }
    std::string read(const std::string& name) const;
    // Runs reflow with `arguments` in dir(); standard output goes to `outName` there.
    RunResult run(const std::vector<std::string>& arguments,
                  const std::string& outName = "out.txt") const;
    // reflow a.hv [option] on `source`.
    RunResult format(const std::string& source, const std::string& option = "") const;

private:
    iopkg::test::PassWorkspace space_{"rf"};
};

// The text without carriage returns.
std::string withoutReturns(const std::string& text);
// The text without blanks and line ends: what the formatter must keep.
std::string withoutLayout(const std::string& text);
// Standard output without the scanner's diagnostic lines: the formatted program.
std::string programText(const std::string& out);
// The number of the scanner's diagnostic lines in standard output.
int diagnosticCount(const std::string& out);
// `s` written `n` times over.
std::string repeat(const std::string& s, int n);

}  // namespace reflow::test
