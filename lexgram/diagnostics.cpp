// The diagnostics sink: line format, pass flags, parser count.
#include "lexgram/diagnostics.h"

#include <charconv>

namespace lexgram {

Diagnostics::Diagnostics(iopkg::IoPackage& io, int file) : io_(io), file_(file) {}

void Diagnostics::writeLine(unsigned line, std::string_view fileName, std::string_view message,
                            std::string_view detail) {
    char number[16];
    auto end = std::to_chars(number, number + sizeof number, line).ptr;
    io_.putString(file_, "Line ");
    io_.putString(file_, std::string_view(number, static_cast<std::size_t>(end - number)));
    io_.putString(file_, " of ");
    io_.putString(file_, fileName);
    io_.putString(file_, ": ");
    io_.putString(file_, message);
    io_.putString(file_, detail);
    io_.putChar(file_, '\n');
}

// Once the pass is aborted nothing more is reported: the scanner may still be asked for the
// token after the one that ended the pass, and whatever it meets there stays unsaid.
void Diagnostics::scannerDiagnostic(unsigned line, std::string_view fileName,
                                    std::string_view message, bool fatal) {
    if (aborted_) return;
    writeLine(line, fileName, message, {});
    if (fatal) abortPass();
}

void Diagnostics::parserDiagnostic(unsigned line, std::string_view fileName,
                                   std::string_view message, std::string_view detail, bool fatal) {
    if (aborted_) return;
    writeLine(line, fileName, message, detail);
    if (count_ < UINT16_MAX) ++count_;
    if (fatal || count_ >= parserLimit) abortPass();
}

void Diagnostics::abortPass() {
    io_.putString(file_, "*** Processing aborted\n");
    clearContinue();
    aborted_ = true;
}

}  // namespace lexgram
