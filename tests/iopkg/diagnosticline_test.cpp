// The diagnostic line of the pass programs, as it lands in a text file.
#include "iopkg/diagnosticline.h"

#include <gtest/gtest.h>

#include "tests/platform/dos/scratch.h"

namespace {

TEST(DiagnosticLine, NumberNameMessageAndDetail) {
    scratch::Directory dir;
    // The relative name "out" used below lands in the scratch directory; being declared after dir,
    // cwd is destroyed first.
    scratch::WorkingDirectory cwd{dir.path()};
    struct Case {
        unsigned line;
        const char* fileName;
        const char* message;
        const char* detail;
        const char* expected;
    };
    // The detail follows the message with no separator, so "Syntax error at " brings its own
    // space. 4294967295 would print as -1 if narrowed to a signed 32-bit number, and empty strings
    // still leave the fixed text around them.
    const Case cases[] = {
        {1, "a.hv", "Illegal character in source ignored", "",
         "Line 1 of a.hv: Illegal character in source ignored\r\n"},
        {4294967295u, "sub\\b.hv", "Syntax error at ", "\"begin\"",
         "Line 4294967295 of sub\\b.hv: Syntax error at \"begin\"\r\n"},
        {0, "", "", "", "Line 0 of : \r\n"},
    };
    for (const Case& c : cases) {
        {
            // This scope closes the file and destroys the package before the bytes are read back.
            iopkg::IoPackage io;
            const int file = io.openNamed("out", iopkg::Mode::write);
            iopkg::writeDiagnosticLine(io, file, c.line, c.fileName, c.message, c.detail);
            io.close(file);
        }
        EXPECT_EQ(scratch::readAll(dir.path() / "out"), c.expected) << c.expected;
    }
}

}  // namespace
