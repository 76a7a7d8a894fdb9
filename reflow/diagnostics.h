// reflow's diagnostics sink. Every diagnostic is one line
//   Line N of FILE: MESSAGE
// Scanner diagnostics go to standard output, between the lines of the formatted program;
// parser diagnostics go to standard error. The sink owns the run's flags "continue" (cleared
// when the parser machine must stop) and "aborted" (set by a fatal diagnostic), and the parser's
// diagnostic count. A fatal scanner diagnostic aborts; a fatal parser diagnostic or the
// hundredth one aborts. Aborting writes "*** Processing aborted" on the stream of the diagnostic
// that caused it; after it nothing more is reported. While the formatter holds a line that it
// has had to write in parts (a token longer than its buffer), scanner diagnostics are held and
// written after that line, so that none lands inside a line of the program. Nothing here
// allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "iopkg/iopkg.h"

namespace reflow {

class Diagnostics {
public:
    static constexpr unsigned parserLimit = 100;

    explicit Diagnostics(iopkg::IoPackage& io, int scannerFile = iopkg::stdOutput,
                         int parserFile = iopkg::stdError)
        : io_(io), scannerFile_(scannerFile), parserFile_(parserFile) {}

    // Scanner diagnostic (codes 10-23): not counted; `fatal` aborts the run.
    void scannerDiagnostic(unsigned line, std::string_view fileName, std::string_view message,
                           bool fatal);
    // Parser diagnostic (codes 1, 2, 3, 10): counted; `fatal` or the hundredth aborts the run.
    // The message is `message` followed by `detail` (the token display of "Syntax error at ").
    void parserDiagnostic(unsigned line, std::string_view fileName, std::string_view message,
                          std::string_view detail, bool fatal);
    // Holds the scanner's diagnostics until release(): part of an output line is written.
    void hold() { holding_ = true; }
    // Writes the held diagnostics (in the order of their first occurrence, repeats together).
    void release();

    // The parser machine's normal end: clears "continue".
    void stop() { continue_ = false; }

    bool continuing() const { return continue_; }
    bool aborted() const { return aborted_; }
    std::uint16_t count() const { return count_; }
    // 1 if the parser reported anything or the run was aborted, else 0.
    int exitStatus() const { return (count_ > 0 || aborted_) ? 1 : 0; }

private:
    void abortRun(int file);

    iopkg::IoPackage& io_;
    int scannerFile_;
    int parserFile_;
    bool continue_ = true;
    bool aborted_ = false;
    std::uint16_t count_ = 0;

    // Held diagnostics: each distinct one with its number of repeats. Should more kinds come
    // than there is room for, the rest is written at once.
    struct Held {
        unsigned line = 0;
        std::string_view fileName;
        std::string_view message;
        std::uint32_t repeats = 0;
    };
    bool holding_ = false;
    std::array<Held, 16> held_{};
    std::size_t heldCount_ = 0;
};

}  // namespace reflow
