// Runs the compiler's check as hvc does, with the programs of the build: lexgram, semantic and
// faultmsg, in a fresh workspace whose include directory inc/ holds the library as the installer
// lays it out for the IBM PC.
#pragma once

#include <string>

#include "semantic/checked.h"
#include "tests/iopkg/passrun.h"

namespace semantic::test {

struct CheckRun {
    int lexgramStatus = -1;
    int status = -1;           // semantic's exit status
    std::string messages;      // lexgram's diagnostics and semantic's expanded by faultmsg,
                               // carriage returns dropped
    bool hasChecked = false;   // the checked-program file was written
    std::string checkedFile;   // its bytes
};

class CheckSpace {
public:
    CheckSpace();
    // Checks `source` as a.hv; other files it includes can be written with write().
    CheckRun check(const std::string& source) const;
    void write(const std::string& name, const std::string& content) const {
        space_.write(name, content);
    }
    const iopkg::test::PassWorkspace& space() const { return space_; }

private:
    iopkg::test::PassWorkspace space_{"sem-test-"};
};

// The text of a file of the source tree.
std::string sourceFile(const std::string& relative);

}  // namespace semantic::test
