// Programs that check clean, and the checked program the pass writes for them: its dump (the
// oracle for the tree the code generator reads) and the checked-program file, which reads back
// to the same tree.
#include <gtest/gtest.h>

#include <string>

#include "semantic/checkedfile.h"
#include "tests/semantic/checkrun.h"

namespace semantic::test {
namespace {

TEST(SemanticClean, TheTreeOfASmallProgram) {
    const CheckSpace space;
    const CheckRun run = space.check(
        "const limit := 10;\n"
        "var counter : module\n"
        "    imports (limit);\n"
        "    exports (step);\n"
        "    var total : storageunit := 0;\n"
        "    procedure step (by : signedint) =\n"
        "    begin\n"
        "        if total < limit then\n"
        "            total := total + by;\n"
        "        end if;\n"
        "    end step;\n"
        "end counter;\n");
    ASSERT_EQ(run.messages, "");
    ASSERT_EQ(run.status, 0);
    ASSERT_TRUE(run.hasChecked);
    const CheckedProgram program = readChecked(run.checkedFile);
    EXPECT_EQ(printChecked(program), R"(scope 0 program closed
  decl 0 constant limit : integer := (integer 10 : integer)
  decl 1 module counter
    scope 1 module counter closed imports(limit) exports(step)
      decl 2 variable module total : storageunit := (integer 0 : storageunit)
      decl 3 procedure step exported
        scope 2 procedure step
          decl 4 variable value by : signedint
          line 8 if
            when (binary less (name total : storageunit) (integer 10 : integer) : boolean)
              line 9 assign (name total : storageunit) (convert (binary add (name total : storageunit) (name by : signedint) : integer) : storageunit)
)");
}

// The rules' settled details, each a program that must check clean.
TEST(SemanticClean, SettledDetailsCheckClean) {
    const char* programs[] = {
        // A routine closed by its imports still sees its own name.
        "const one := 1;\nfunction fact (n : longint) returns f : longint =\n    imports (one);\n"
        "begin\n    if n <= one then\n        return (one);\n    end if;\n"
        "    return (n * fact(n - one));\nend fact;\n",
        // Set values, membership, subset.
        "pervasive type s = set of 0 .. 15;\nvar m : module\n    initially\n    begin\n"
        "        var a : s := s(1, 2);\n        var b : boolean := 3 in a + s(all) - s();\n"
        "        b := a <= s(all);\n    end;\nend m;\n",
        // A string literal to an open array value parameter; a typed non-manifest constant in a
        // module; integer types mix; an inner name hides a pervasive one.
        "procedure put (s : packed array 1 .. parameter of char) = external;\n"
        "function f returns r : signedint = external;\npervasive const p := 1;\n"
        "var m : module\n    imports (put, f);\n    const c : longint := f;\n"
        "    var u : unsignedint := 65535;\n    var k : shortint := -128;\n"
        "    initially\n    begin\n        const p : char := $x;\n        put('text');\n"
        "        k := u div 1000 + c;\n        assert (p = $x);\n    end;\nend m;\n",
        // Records agree by structure; arrays of arrays take two subscripts.
        "var m : module\n    type r = record\n        var f : signedint;\n    end record;\n"
        "    var a : record\n        var f : signedint;\n    end record;\n    var b : r;\n"
        "    var g : array 1 .. 2 of array 1 .. 3 of char;\n    initially\n    begin\n"
        "        b := a;\n        g(2, 3) := $z;\n        g(1)(1) := g(2, 3);\n    end;\nend m;\n",
    };
    const CheckSpace space;
    for (const char* program : programs) {
        const CheckRun run = space.check(program);
        EXPECT_EQ(run.messages, "") << program;
        EXPECT_EQ(run.status, 0) << program;
    }
}

// Every include file of the library and both demonstration programs check clean; the checked
// program each gives survives the file: read back and written again, it is the same bytes.
TEST(SemanticClean, LibraryAndDemosGiveACheckedProgramThatReadsBack) {
    const CheckSpace space;
    std::vector<std::string> sources;
    for (const char* name : {"io", "io1", "io2", "io3", "io4", "strings", "convert", "clock",
                             "random", "bios", "screen", "sound", "window"})
        sources.push_back(std::string("include '%") + name + "'\n");
    sources.push_back(sourceFile("dist/disk3/hvdemo/primes.hv"));
    sources.push_back(sourceFile("dist/disk3/hvdemo/buffer.hv"));
    for (const std::string& source : sources) {
        const CheckRun run = space.check(source);
        EXPECT_EQ(run.messages, "") << source.substr(0, 60);
        EXPECT_EQ(run.status, 0) << source.substr(0, 60);
        ASSERT_TRUE(run.hasChecked) << source.substr(0, 60);
        const CheckedProgram program = readChecked(run.checkedFile);
        EXPECT_EQ(writeChecked(program), run.checkedFile) << source.substr(0, 60);
        EXPECT_FALSE(program.scopes.empty());
    }
}

// The demo's processes and monitor come out with what the code generator needs.
TEST(SemanticClean, ProcessesAndMonitorsInTheTree) {
    const CheckSpace space;
    const CheckRun run = space.check(sourceFile("dist/disk3/hvdemo/buffer.hv"));
    ASSERT_TRUE(run.hasChecked) << run.messages;
    const CheckedProgram p = readChecked(run.checkedFile);
    int processes = 0, monitors = 0, waits = 0;
    for (const Scope& s : p.scopes) {
        processes += static_cast<int>(s.processes.size());
        if (s.kind == ScopeKind::monitor) ++monitors;
    }
    for (const Stmt& s : p.stmts) waits += s.kind == StmtKind::wait;
    EXPECT_EQ(processes, 2);
    EXPECT_EQ(monitors, 1);
    EXPECT_EQ(waits, 2);
}

// A damaged checked-program file is refused, never read into a tree with dangling references.
TEST(SemanticClean, ADamagedCheckedFileIsRefused) {
    const CheckSpace space;
    const CheckRun run = space.check(sourceFile("dist/disk3/hvdemo/primes.hv"));
    ASSERT_TRUE(run.hasChecked) << run.messages;
    const std::string& bytes = run.checkedFile;
    EXPECT_THROW(readChecked(bytes.substr(0, bytes.size() - 1)), CheckedFileError);
    EXPECT_THROW(readChecked("HVCK\x02\x00" + bytes.substr(6)), CheckedFileError);
    EXPECT_THROW(readChecked(bytes + "x"), CheckedFileError);
    EXPECT_THROW(readChecked("not a checked program"), CheckedFileError);
    // Every cut and every flipped byte either reads back or is refused; none crashes.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
        EXPECT_THROW(readChecked(bytes.substr(0, cut)), CheckedFileError) << cut;
        std::string flipped = bytes;
        flipped[cut] = static_cast<char>(flipped[cut] ^ 0x5A);
        try {
            readChecked(flipped);
        } catch (const CheckedFileError&) {
        }
    }
}

// The file is written through a window of a few kilobytes: a tree many windows long, with a
// string longer than the window, gives the same bytes as the whole file written at once.
TEST(SemanticClean, TheFileWrittenInPiecesIsTheFileWrittenAtOnce) {
    CheckedProgram p;
    p.files = {"a.hv"};
    p.types.resize(standardTypeCount);
    for (int i = 0; i < 100000; ++i) {
        Expr e;
        e.kind = ExprKind::integerLiteral;
        e.type = static_cast<Id>(StandardType::integer);
        e.value = static_cast<std::int64_t>(i) * 40503 - 2000000000;
        p.exprs.push_back(e);
    }
    Expr text;
    text.kind = ExprKind::stringLiteral;
    text.text = std::string(200000, 'x');
    p.exprs.insert(p.exprs.begin() + 50000, text);
    const CheckSpace space;
    const std::string path = (space.space().dir() / "big.chk").string();
    ASSERT_TRUE(writeCheckedFile(path, p));
    std::string file;
    ASSERT_TRUE(space.space().read("big.chk", file));
    const std::string whole = writeChecked(p);
    EXPECT_GT(whole.size(), 1000000u);
    EXPECT_TRUE(file == whole);
    EXPECT_EQ(printChecked(readChecked(file)), printChecked(p));
    EXPECT_EQ(printChecked(readCheckedFile(path)), printChecked(p));
}

// A checked-program file that is not there, or a directory of its name, is refused with one
// message; a file read whole is its bytes.
TEST(SemanticClean, ACheckedFileThatCannotBeReadIsRefused) {
    const CheckSpace space;
    for (const char* name : {"missing.chk", "inc"}) {
        const std::string path = (space.space().dir() / name).string();
        std::string bytes;
        EXPECT_FALSE(readWholeFile(path, bytes)) << name;
        try {
            readCheckedFile(path);
            ADD_FAILURE() << name << " was read";
        } catch (const CheckedFileError& e) {
            EXPECT_STREQ(e.what(), "the checked-program file cannot be read") << name;
            EXPECT_EQ(e.offset, 0u) << name;
        }
    }
    space.write("some", std::string("a\0b\r\n", 5));
    std::string bytes = "left over";
    ASSERT_TRUE(readWholeFile((space.space().dir() / "some").string(), bytes));
    EXPECT_EQ(bytes, std::string("a\0b\r\n", 5));
}

}  // namespace
}  // namespace semantic::test
