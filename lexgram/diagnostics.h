// The pass's one diagnostics sink. Every diagnostic of lexgram is one line
//   Line N of FILE: MESSAGE
// on standard output. The sink also owns the pass flags "continue" (cleared when the parser
// machine must stop) and "aborted" (set by a fatal diagnostic), and the parser's diagnostic
// count. Scanner diagnostics are not counted; a fatal one aborts. Parser diagnostics are counted;
// a fatal one or the hundredth aborts. Aborting writes "*** Processing aborted", the last line:
// after it nothing more is reported.
// Nothing here allocates: lines are written piece by piece through the I/O package.
// Clearing "continue" also stops the token stream bound to the sink, so that its writers need
// no test of their own: after a fatal diagnostic nothing more reaches the stream.
#pragma once

#include <cstdint>
#include <string_view>

#include "iopkg/iopkg.h"
#include "lexgram/tokenstream.h"

namespace lexgram {

class Diagnostics {
public:
    static constexpr unsigned parserLimit = 100;  // the hundredth parser diagnostic aborts

    // Lines go to `file` of `io`: standard output in the pass, any open file in a test.
    explicit Diagnostics(iopkg::IoPackage& io, int file = iopkg::stdOutput);

    // Scanner diagnostic (codes 10-23): not counted; `fatal` aborts the pass.
    void scannerDiagnostic(unsigned line, std::string_view fileName, std::string_view message,
                           bool fatal);
    // Parser diagnostic (codes 1, 2, 3, 10): counted; `fatal` or the hundredth aborts the pass.
    // The message is `message` followed by `detail` (the token display of "Syntax error at ").
    void parserDiagnostic(unsigned line, std::string_view fileName, std::string_view message,
                          std::string_view detail, bool fatal);

    // The token stream that stops when "continue" is cleared (stopped at once if it is).
    void bindOutput(TokenStream& out) {
        output_ = &out;
        if (!continue_) out.stop();
    }

    // "*** Processing aborted": clears "continue", sets "aborted".
    void abortPass();
    // Normal end of the parser run: clears "continue".
    void stop() { clearContinue(); }

    bool continuing() const { return continue_; }
    bool aborted() const { return aborted_; }
    std::uint16_t count() const { return count_; }
    // 1 if the parser reported anything or the pass was aborted, else 0.
    int exitStatus() const { return (count_ > 0 || aborted_) ? 1 : 0; }

private:
    void clearContinue() {
        continue_ = false;
        if (output_ != nullptr) output_->stop();
    }

    iopkg::IoPackage& io_;
    int file_;
    TokenStream* output_ = nullptr;
    bool continue_ = true;
    bool aborted_ = false;
    std::uint16_t count_ = 0;
};

}  // namespace lexgram
