// The whole pass allocates nothing per token: a run over a long program makes as many
// allocations as a run over a short one (the pass, the I/O package's buffers and files are set
// up once). Its own test binary, since it replaces operator new to count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "lexgram/pass.h"
#include "tests/lexgram/lexgram_run.h"

#include "tests/iopkg/allocation_counter.h"

namespace lexgram::test {
namespace {

std::string program(int procedures) {
    std::string s = "var m : module\n";
    for (int i = 0; i < procedures; ++i)
        s += "procedure p" + std::to_string(i % 50) +
             "(a : signedint) = begin var x : signedint := a * 2;\n"
             "  if x > 3 and a <= 7 then x := x - 1 else p(x, 'text', $c) end if;\n"
             "  loop exit when x = 0; x := x div 2 end loop end p" +
             std::to_string(i % 50) + ";\n";
    return s + "end m\n";
}

unsigned long countRun(const Workspace& w, const std::string& source) {
    w.write("a.hv", source);
    const std::string dir = w.dir().string() + "/";
    const std::string names[] = {"lexgram", dir + "a.hv", dir + "a.tok", dir + "a.ids"};
    const char* argv[] = {names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str(),
                          nullptr};
    long before = iopkg::testing::allocationCount();
    int status = runLexgram(4, argv);
    long made = iopkg::testing::allocationCount() - before;
    EXPECT_EQ(status, 0);
    return made;
}

TEST(PassMemory, NoAllocationPerToken) {
    Workspace w;  // short names: the I/O package binds at most 63 characters of an argument
    if (w.dir().string().size() + 6 > 63) GTEST_SKIP() << "temporary directory name too long";
    unsigned long small = countRun(w, program(2));
    unsigned long large = countRun(w, program(2000));
    EXPECT_GT(small, 0u);  // the counter sees the pass's own start-up
    EXPECT_EQ(small, large);
}

}  // namespace
}  // namespace lexgram::test
