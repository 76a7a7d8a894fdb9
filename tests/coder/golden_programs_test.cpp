// The golden programs of tests/programs: each NAME.hv is compiled with hvc.com and run with
// goexec, as the environment does it, and what it writes is compared with the files beside it:
//   NAME.out      its exact standard output (required);
//   NAME.in       its standard input (else none);
//   NAME.err      its exact standard error; the run must then end with status 1, else with 0
//                 and nothing on standard error;
//   NAME.compile  the compiler's exact output when the program must be refused (status 1,
//                 nothing run; NAME.out is then not needed).
// Adding a case is adding its files. The include files are those of the distribution, with
// io4 as io, as the installer lays them out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/dos/scratch.h"
#include "tests/support/childrun.h"

namespace {

namespace fs = std::filesystem;

const fs::path programs = fs::path(HV_SOURCE_DIR) / "tests" / "programs";
const fs::path includes = fs::path(HV_SOURCE_DIR) / "dist" / "disk2" / "hvincl";
const std::string bin = HV_BIN_DIR;

std::vector<std::string> programNames() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(programs))
        if (entry.path().extension() == ".hv") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readIfThere(const fs::path& path) {
    return fs::exists(path) ? scratch::readAll(path) : std::string();
}

class GoldenProgram : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "inc");
        fs::create_directories(dir.path() / "drives");
        for (const fs::directory_entry& entry : fs::directory_iterator(includes))
            fs::copy_file(entry.path(), dir.path() / "inc" / entry.path().filename());
        fs::copy_file(includes / "io4", dir.path() / "inc" / "io");
    }

    scratch::Directory dir;
    scratch::WorkingDirectory cwd{dir.path()};
    scratch::Env drives{"HVDRIVES", dir / "drives"};
    scratch::Env searchPath{"PATH", bin};
    scratch::Env include{"HVCINC", dir / "inc"};
};

TEST_P(GoldenProgram, CompilesAndRunsAsExpected) {
    const std::string name = GetParam();
    const fs::path source = programs / (name + ".hv");
    fs::copy_file(source, dir.path() / (name + ".hv"));

    const fs::path refusal = programs / (name + ".compile");
    const int compiled = childrun::run({bin + "/hvc.com", "-o", name + ".exe", name + ".hv"},
                                       {.output = dir / "compile", .errors = dir / "compile"});
    const std::string compileOutput = readIfThere(dir.path() / "compile");
    if (fs::exists(refusal)) {
        EXPECT_EQ(compileOutput, scratch::readAll(refusal));
        EXPECT_EQ(compiled, 1);
        EXPECT_FALSE(fs::exists(dir.path() / (name + ".exe")));
        return;
    }
    ASSERT_EQ(compiled, 0) << compileOutput;
    EXPECT_EQ(compileOutput, "") << "a clean compile writes nothing";

    const fs::path input = programs / (name + ".in");
    const fs::path errors = programs / (name + ".err");
    const int status = childrun::run(
        {bin + "/goexec", "=3000", name + ".exe"},
        {.input = fs::exists(input) ? input.string() : "/dev/null",
         .output = dir / "out",
         .errors = dir / "err"});
    EXPECT_EQ(readIfThere(dir.path() / "out"), scratch::readAll(programs / (name + ".out")));
    EXPECT_EQ(readIfThere(dir.path() / "err"), readIfThere(errors));
    EXPECT_EQ(status, fs::exists(errors) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, GoldenProgram, ::testing::ValuesIn(programNames()),
                         [](const ::testing::TestParamInfo<std::string>& program) {
                             return program.param;
                         });

}  // namespace
