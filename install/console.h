// The installer's side of the terminal: prompts and messages out, reply lines in. The program
// talks through the I/O package's standard files; tests give the installer a scripted console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "iopkg/iopkg.h"

namespace install {

class Console {
public:
    virtual ~Console() = default;
    virtual void write(std::string_view text) = 0;
    // The next reply line with its line end; empty at the end of the input.
    virtual std::optional<std::string> readLine() = 0;
};

// Standard output (untranslated: line ends are the host's) and standard input (text: carriage
// returns dropped). A reply is at most maxLineLength characters with its line end; the rest of
// a longer line is read and dropped, so that one overlong answer is refused once. A last line
// that the end of the input cuts off before its line end counts as ended.
class IoConsole : public Console {
public:
    explicit IoConsole(iopkg::IoPackage& io);
    void write(std::string_view text) override;
    std::optional<std::string> readLine() override;

private:
    iopkg::IoPackage& io_;
};

}  // namespace install
