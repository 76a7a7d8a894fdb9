// The diagnostics sink: line format, pass flags, parser count.
#include "lexgram/diagnostics.h"

#include "iopkg/diagnosticline.h"

namespace lexgram {

Diagnostics::Diagnostics(iopkg::IoPackage& io, int file) : io_(io), file_(file) {}

// Once the pass is aborted nothing more is reported: the scanner may still be asked for the
// token after the one that ended the pass, and whatever it meets there stays unsaid.
void Diagnostics::scannerDiagnostic(unsigned line, std::string_view fileName,
                                    std::string_view message, bool fatal) {
    if (aborted_) return;
    iopkg::writeDiagnosticLine(io_, file_, line, fileName, message);
    if (fatal) abortPass();
}

void Diagnostics::parserDiagnostic(unsigned line, std::string_view fileName,
                                   std::string_view message, std::string_view detail, bool fatal) {
    if (aborted_) return;
    iopkg::writeDiagnosticLine(io_, file_, line, fileName, message, detail);
    if (count_ < UINT16_MAX) ++count_;
    if (fatal || count_ >= parserLimit) abortPass();
}

void Diagnostics::abortPass() {
    io_.putString(file_, "*** Processing aborted\n");
    clearContinue();
    aborted_ = true;
}

}  // namespace lexgram
