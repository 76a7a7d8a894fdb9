// The diagnostics sink: line format, run flags, parser count.
#include "reflow/diagnostics.h"

#include "iopkg/diagnosticline.h"

namespace reflow {

void Diagnostics::abortRun(int file) {
    io_.putString(file, "*** Processing aborted\n");
    continue_ = false;
    aborted_ = true;
}

// While holding, an equal diagnostic only raises the count of its entry. A new one that finds all
// 16 entries taken falls through and is written at once. Entries keep views, so the texts must
// outlive the hold.
void Diagnostics::scannerDiagnostic(unsigned line, std::string_view fileName,
                                    std::string_view message, bool fatal) {
    if (aborted_) return;
    if (holding_ && !fatal) {
        for (std::size_t i = 0; i < heldCount_; ++i) {
            Held& h = held_[i];
            if (h.line == line && h.message == message && h.fileName == fileName) {
                ++h.repeats;
                return;
            }
        }
        if (heldCount_ < held_.size()) {
            held_[heldCount_++] = Held{line, fileName, message, 1};
            return;
        }
    }
    // The held diagnostics came earlier, so they go out before the fatal one and the abort line.
    if (fatal) release();
    iopkg::writeDiagnosticLine(io_, scannerFile_, line, fileName, message);
    if (fatal) abortRun(scannerFile_);
}

void Diagnostics::release() {
    holding_ = false;
    for (std::size_t i = 0; i < heldCount_; ++i)
        for (std::uint32_t k = 0; k < held_[i].repeats; ++k)
            iopkg::writeDiagnosticLine(io_, scannerFile_, held_[i].line, held_[i].fileName,
                                       held_[i].message);
    heldCount_ = 0;
}

void Diagnostics::parserDiagnostic(unsigned line, std::string_view fileName,
                                   std::string_view message, std::string_view detail, bool fatal) {
    if (aborted_) return;
    iopkg::writeDiagnosticLine(io_, parserFile_, line, fileName, message, detail);
    if (count_ < UINT16_MAX) ++count_;
    // The count already includes the diagnostic just written, so the hundredth is itself reported
    // before the abort line. The early return above then keeps the count from growing further.
    if (fatal || count_ >= parserLimit) abortRun(parserFile_);
}

}  // namespace reflow
