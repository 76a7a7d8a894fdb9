// The golden programs of tests/programs and the demonstration programs of the distribution:
// each NAME.hv is compiled with hvc.com and run with goexec, as the environment does it, and
// what it writes is compared with the files in tests/programs:
//   NAME.out      its exact standard output (required);
//   NAME.in       its standard input (else none);
//   NAME.err      its standard error, line by line and field by field (fields are separated
//                 by tabs, as in the process table); a field "*" stands for any text (the
//                 bytes a process used, say). The run must then end with status 1, else with
//                 0 and nothing on standard error;
//   NAME.compile  the compiler's exact output when the program must be refused (status 1,
//                 nothing run; NAME.out is then not needed).
// Adding a case is adding its files. The include files are those of the distribution as the
// installer lays them out for the IBM PC: io4 also as io, pcscreen also as screen, and so on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/dos/scratch.h"
#include "tests/support/childrun.h"
#include "tests/support/includes.h"

namespace {

namespace fs = std::filesystem;

const fs::path programs = fs::path(HV_SOURCE_DIR) / "tests" / "programs";
const fs::path demos = fs::path(HV_SOURCE_DIR) / "dist" / "disk3" / "hvdemo";
const std::string bin = HV_BIN_DIR;

std::vector<std::string> programNames() {
    std::vector<std::string> names;
    for (const fs::path& folder : {programs, demos})
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".hv") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path sourceOf(const std::string& name) {
    const fs::path own = programs / (name + ".hv");
    return fs::exists(own) ? own : demos / (name + ".hv");
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The text matches the pattern: the same lines with the same fields, a field "*" matching any.
bool matches(const std::string& text, const std::string& pattern) {
    const std::vector<std::string> lines = split(text, '\n'), wanted = split(pattern, '\n');
    if (lines.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = split(lines[i], '\t');
        const std::vector<std::string> want = split(wanted[i], '\t');
        if (fields.size() != want.size()) return false;
        for (std::size_t f = 0; f < fields.size(); ++f)
            if (want[f] != "*" && want[f] != fields[f]) return false;
    }
    return true;
}

std::string readIfThere(const fs::path& path) {
    return fs::exists(path) ? scratch::readAll(path) : std::string();
}

class GoldenProgram : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        includes::install(dir.path() / "inc");
        fs::create_directories(dir.path() / "drives");
    }

    scratch::Directory dir;
    scratch::WorkingDirectory cwd{dir.path()};
    scratch::Env drives{"HVDRIVES", dir / "drives"};
    scratch::Env searchPath{"PATH", bin};
    scratch::Env include{"HVCINC", dir / "inc"};
};

TEST_P(GoldenProgram, CompilesAndRunsAsExpected) {
    const std::string name = GetParam();
    fs::copy_file(sourceOf(name), dir.path() / (name + ".hv"));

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
    const std::string errorOutput = readIfThere(dir.path() / "err");
    EXPECT_TRUE(matches(errorOutput, readIfThere(errors)))
        << "standard error:\n" << errorOutput << "expected:\n" << readIfThere(errors);
    EXPECT_EQ(status, fs::exists(errors) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, GoldenProgram, ::testing::ValuesIn(programNames()),
                         [](const ::testing::TestParamInfo<std::string>& program) {
                             return program.param;
                         });

}  // namespace
