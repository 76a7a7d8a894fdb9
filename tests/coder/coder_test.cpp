// The code generator on small programs, checked by lexgram and semantic: what the dump of the
// generated code shows (the run-time checks that `not checked` leaves out), the refusal of
// external routines the run-time library does not have, and the coder program's handling of a
// damaged checked-program file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coder/coder.h"
#include "semantic/checkedfile.h"
#include "tests/platform/dos/scratch.h"
#include "tests/support/childrun.h"
#include "tests/support/includes.h"
#include "vm/disasm.h"

namespace {

namespace fs = std::filesystem;

const std::string bin = HV_BIN_DIR;

class Coder : public ::testing::Test {
protected:
    void SetUp() override {
        includes::install(dir.path() / "inc");
    }

    // The checked program of `source`, through lexgram and semantic.
    semantic::CheckedProgram check(const std::string& source) {
        scratch::writeAll(dir.path() / "a.hv", source);
        const childrun::Files quiet{.output = dir / "passes", .errors = dir / "passes"};
        EXPECT_EQ(childrun::run({bin + "/lexgram", dir / "a.hv", dir / "a.tok", dir / "a.idt", "-I",
                                 dir / "inc/"},
                                quiet),
                  0)
            << scratch::readAll(dir.path() / "passes");
        EXPECT_EQ(childrun::run({bin + "/semantic", dir / "a.tok", dir / "a.idt", dir / "a.chk"},
                                quiet),
                  0)
            << scratch::readAll(dir.path() / "passes");
        return semantic::readCheckedFile(dir / "a.chk");
    }

    std::string dump(const std::string& source) {
        const coder::Generated g = coder::generate(check(source));
        EXPECT_TRUE(g.diagnostics.empty());
        return vm::disassemble(g.program);
    }

    std::vector<std::string> refusals(const std::string& source) {
        std::vector<std::string> lines;
        for (const coder::Diagnostic& d : coder::generate(check(source)).diagnostics)
            lines.push_back(coder::diagnosticLine(d));
        return lines;
    }

    scratch::Directory dir;
};

// The dump has an instruction of that name (the dump writes "position<TAB>NAME operands").
bool shows(const std::string& dump, const std::string& name) {
    return dump.find("\t" + name + " ") != std::string::npos ||
           dump.find("\t" + name + "\n") != std::string::npos;
}

TEST_F(Coder, NotCheckedLeavesOutTheChecksItNames) {
    const auto program = [](const std::string& clause) {
        return "var m : module\n    " + clause +
               "\n    var a : array 1 .. 3 of 0 .. 9;\n"
               "    initially\n    begin\n"
               "        var i : signedint := 2;\n"
               "        assert (i = 2);\n"
               "        a(i) := i;\n"
               "        case i of\n            2 =>\n                i := 3;\n            end 2;\n"
               "        end case;\n"
               "    end;\nend m;\n";
    };
    const std::string checked = dump(program("checked;"));
    const std::string unchecked = dump(program("not checked;"));
    SCOPED_TRACE("checked:\n" + checked + "\nnot checked:\n" + unchecked);
    EXPECT_TRUE(shows(checked, "INDEX"));
    EXPECT_TRUE(shows(checked, "CHECK"));
    EXPECT_TRUE(shows(checked, "ASSERT"));
    EXPECT_FALSE(shows(unchecked, "INDEX"));
    EXPECT_TRUE(shows(unchecked, "INDEXU"));
    EXPECT_FALSE(shows(unchecked, "CHECK"));
    EXPECT_FALSE(shows(unchecked, "ASSERT"));
    // A case value with no label is found whether checked or not.
    EXPECT_TRUE(shows(checked, "CASEFAIL"));
    EXPECT_TRUE(shows(unchecked, "CASEFAIL"));
}

TEST_F(Coder, ExternalsOutsideTheLibraryAreRefusedWhereCalled) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"machine-dependent",
         "include '%screen'\nvar m : module\n    imports (clearScreen, setCursor);\n"
         "    initially\n    begin\n        clearScreen;\n        setCursor(1, 2);\n    end;\n"
         "end m;\n",
         {"Line 6 of " + (dir / "a.hv") + ": clearScreen is machine-dependent and not supported yet",
          "Line 7 of " + (dir / "a.hv") + ": setCursor is machine-dependent and not supported yet"}},
        {"included, not called",
         "include '%screen'\ninclude '%io'\nvar m : module\n    imports (newLine);\n"
         "    initially\n    begin\n        newLine;\n    end;\nend m;\n",
         {}},
        {"not in the library",
         "procedure mystery (n : signedint) = external;\nvar m : module\n    imports (mystery);\n"
         "    initially\n    begin\n        mystery(1);\n    end;\nend m;\n",
         {"Line 6 of " + (dir / "a.hv") + ": mystery is not a routine of the run-time library"}},
        {"a library name declared otherwise",
         "procedure putInt (value : signedint) = external;\nvar m : module\n    imports (putInt);\n"
         "    initially\n    begin\n        putInt(1);\n    end;\nend m;\n",
         {"Line 6 of " + (dir / "a.hv") +
          ": putInt is declared otherwise than the run-time library's putInt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusals(c.source), c.lines);
    }
}

TEST_F(Coder, TheProgramRefusesADamagedCheckedFile) {
    check("var m : module\nend m;\n");
    std::string bytes = scratch::readAll(dir.path() / "a.chk");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"foreign", "#!/bin/sh\necho hello\n"},
        {"truncated", bytes.substr(0, bytes.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch::writeAll(dir.path() / "bad.chk", c.bytes);
        EXPECT_EQ(childrun::run({bin + "/coder", dir / "bad.chk", dir / "bad.exe"},
                                {.output = dir / "out"}),
                  1);
        const std::string out = scratch::readAll(dir.path() / "out");
        EXPECT_TRUE(out.starts_with("coder: ")) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
        EXPECT_FALSE(fs::exists(dir.path() / "bad.exe"));
    }
    EXPECT_EQ(childrun::run({bin + "/coder", dir / "a.chk", dir / "a.exe"}, {}), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "a.exe"));
}

}  // namespace
