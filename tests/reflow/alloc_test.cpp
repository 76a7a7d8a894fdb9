// The whole run allocates nothing per token: formatting a long program makes as many
// allocations as formatting a short one (everything is set up once at start). Its own test
// binary, since it replaces operator new to count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "reflow/paragrapher.h"
#include "tests/reflow/reflow_run.h"

#include "tests/iopkg/allocation_counter.h"

namespace reflow::test {
namespace {

std::string program(int procedures) {
    std::string s = "var m : module\n";
    for (int i = 0; i < procedures; ++i)
        s += "procedure p" + std::to_string(i % 50) +
             "(a : signedint) = begin var x : signedint := a * 2; % count\n"
             "  if x > 3 and a <= 7 then x := x - 1 else p(x, 'text', $c) end if;\n"
             "  { a comment\n    of two lines }\n"
             "  loop exit when x = 0; x := x div 2 end loop end p" +
             std::to_string(i % 50) + ";\n";
    return s + "end m\n";
}

long countRun(const Workspace& w, const std::string& source) {
    w.write("a.hv", source);
    const std::string name = (w.dir() / "a.hv").string();
    const char* argv[] = {"reflow", name.c_str(), nullptr};
    // Standard output to the null device for the run.
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    const long before = iopkg::testing::allocationCount();
    const int status = runReflow(2, argv);
    const long made = iopkg::testing::allocationCount() - before;
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    EXPECT_EQ(status, 0);
    return made;
}

TEST(Memory, NoAllocationPerToken) {
    Workspace w;
    if (w.dir().string().size() + 6 > 63) GTEST_SKIP() << "temporary directory name too long";
    const long small = countRun(w, program(2));
    const long large = countRun(w, program(3000));
    EXPECT_GT(small, 0);  // the counter sees the run's own start-up
    EXPECT_EQ(small, large);
}

}  // namespace
}  // namespace reflow::test
