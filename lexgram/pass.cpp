// The order of the pass.
#include "lexgram/pass.h"

#include <string>
#include <string_view>

#include "platform/dos/files.h"

namespace lexgram {

Pass::Pass(iopkg::IoPackage& io)
    : io_(io), diagnostics_(io), parser_(io, diagnostics_, identifiers_, tokenFile) {}

int Pass::run(int argc, const char* const* argv) {
    // Argument 4 beginning with "-I" selects argument 5 as the include directory. It is taken
    // from the command line itself, so a directory is not cut to an argument's file-name length.
    if (argc > 4 && std::string_view(argv[4]).starts_with("-I"))
        parser_.scanner().setIncludeDirectory(argc > 5 ? std::string_view(argv[5])
                                                       : std::string_view());

    refuseClashingOutputs();
    parser_.fetchFirst();  // starts the scanner, which opens the source file
    io_.openReplacing(tokenFile, iopkg::Kind::binary);
    parser_.run();
    if (parser_.token() != Token::EndOfFile && !diagnostics_.aborted()) parser_.reportExtraneous();

    parser_.scanner().closeAll();
    io_.openReplacing(identifierFile, iopkg::Kind::text);
    identifiers_.write(io_, identifierFile);
    io_.close(identifierFile);
    parser_.tokens().flush();
    io_.close(tokenFile);
    io_.flush(iopkg::stdOutput);
    return diagnostics_.exitStatus();
}

void Pass::refuseClashingOutputs() const {
    const std::string source = parser_.scanner().mainFileName();
    const std::string& tokens = io_.name(tokenFile);
    const std::string& identifiers = io_.name(identifierFile);
    constexpr dos::SameFileRule outputs = dos::SameFileRule::outputs;
    if (dos::sameFile(tokens, source, outputs)) throw iopkg::IoError(tokens, "unable to open file");
    if (dos::sameFile(identifiers, source, outputs) || dos::sameFile(identifiers, tokens, outputs))
        throw iopkg::IoError(identifiers, "unable to open file");
}

int runLexgram(int argc, const char* const* argv) {
    return iopkg::runPass([&] {
        iopkg::IoPackage io;
        const iopkg::RemoveOnSignal cleanUp(io.temporaries(), iopkg::RemoveOnSignal::End::bySignal);
        io.bindArguments(argc, argv);
        auto pass = std::make_unique<Pass>(io);
        return pass->run(argc, argv);
    });
}

}  // namespace lexgram
