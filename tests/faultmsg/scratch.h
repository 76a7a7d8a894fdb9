// A scratch directory for one test, removed afterwards, with whole-file read and write by
// name; and control characters shown for failure messages.
#pragma once

#include <string>

#include "tests/platform/dos/scratch.h"

namespace faultmsg_test {

class ScratchDir {
public:
    std::string file(const std::string& name) const { return dir_ / name; }

    std::string write(const std::string& name, const std::string& contents) const {
        const std::string path = file(name);
        scratch::writeAll(path, contents);
        return path;
    }

    std::string read(const std::string& name) const { return scratch::readAll(file(name)); }

private:
    scratch::Directory dir_;
};

// Shows control characters of a test input so a failing case can be read.
inline std::string visible(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 32 || c >= 127)
            out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) +
                   std::string(1, "0123456789abcdef"[c & 15]);
        else
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace faultmsg_test
