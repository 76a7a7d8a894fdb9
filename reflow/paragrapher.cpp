// The order of a run of the paragrapher.
#include "reflow/paragrapher.h"

#include <memory>
#include <string_view>

namespace reflow {

// The parser keeps references to the sink and the formatter, so both are declared, and therefore
// built, before it.
Paragrapher::Paragrapher(iopkg::IoPackage& io, int errorFile)
    : io_(io),
      diagnostics_(io, iopkg::stdOutput, errorFile),
      formatter_(io),
      parser_(io, diagnostics_, formatter_, errorFile) {
    formatter_.setDiagnostics(&diagnostics_);
}

int Paragrapher::run() {
    // The width is set before acceptFirst(), which already places a token in the formatter.
    if (std::string_view(io_.name(2)).starts_with("-n"))
        formatter_.setWidth(Formatter::narrowWidth);
    parser_.acceptFirst();  // starts the scanner, which opens the source file
    formatter_.newLine();
    parser_.run();
    // Parser::run() has put the real token back by now, so this test never sees the error token.
    if (parser_.token() != Token::EndOfFile && !diagnostics_.aborted()) parser_.reportExtraneous();
    parser_.placeRest();
    formatter_.finish();
    parser_.scanner().close();
    io_.flush(iopkg::stdOutput);
    return diagnostics_.exitStatus();
}

int runReflow(int argc, const char* const* argv) {
    iopkg::IoPackage io;
    return iopkg::runPass(io, [&] {
        io.bindArguments(argc, argv);
        // Built on the heap: the scanner inside holds a block of over 64 KiB.
        auto paragrapher = std::make_unique<Paragrapher>(io);
        return paragrapher->run();
    });
}

}  // namespace reflow
