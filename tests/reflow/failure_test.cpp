// The table-program failure report: a fault of the parser's table program is reported on the
// error file, and the run goes on with the next word.
#include <gtest/gtest.h>

#include <string>

#include "iopkg/iopkg.h"
#include "reflow/diagnostics.h"
#include "reflow/format.h"
#include "reflow/parser.h"
#include "tests/reflow/brokenTable.h"
#include "tests/reflow/reflow_run.h"

namespace reflow::test {
namespace {

TEST(TableFailure, ReportedAndPassed) {
    Workspace w;
    w.write("a.hv", "\n\nx\n");
    const std::string source = (w.dir() / "a.hv").string();
    {
        const char* argv[] = {"reflow", source.c_str()};
        iopkg::IoPackage io;
        io.bindArguments(2, argv);
        const int out = io.openNamed((w.dir() / "out").string(), iopkg::Mode::write);
        const int err = io.openNamed((w.dir() / "err").string(), iopkg::Mode::write);
        Diagnostics diagnostics(io, out, err);
        Formatter formatter(io, out);
        Parser parser(io, diagnostics, formatter, err, brokenTable);
        parser.acceptFirst();
        formatter.newLine();
        parser.run();
        formatter.finish();
        parser.scanner().close();
        EXPECT_EQ(diagnostics.exitStatus(), 0);  // failures do not change the status
        io.close(out);
        io.close(err);
    }
    // Main: SetResult 7 (0-1), Choice (2-3), Return, JumpForward, the table (7-9), EndChoice
    // (10), the raw 2 (11), Input.
    EXPECT_EQ(withoutReturns(w.read("err")),
              "### Parser WALK program failure:  Semantic choice failed\n"
              "while processing line 1\n"
              "Table index 10;  Operation 11;  Argument 2\n"
              "### Parser WALK program failure:  Choice rule returned without a value\n"
              "while processing line 1\n"
              "Table index 11;  Operation 2;  Argument 5\n");
    EXPECT_EQ(withoutReturns(w.read("out")), "\n\nx\n");  // the token after them is still read
}

}  // namespace
}  // namespace reflow::test
