// The code generator on small programs, checked by lexgram and semantic: what the dump of the
// generated code shows (the run-time checks that `not checked` leaves out), the refusal of
// external routines the run-time library does not have, and the coder program's handling of a
// damaged checked-program file: one that does not read, and one that reads but holds a tree the
// code generator cannot build (coder/validate.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "coder/coder.h"
#include "coder/validate.h"
#include "semantic/checkedfile.h"
#include "tests/platform/dos/scratch.h"
#include "tests/support/childrun.h"
#include "tests/support/includes.h"
#include "vm/disasm.h"

namespace {

namespace fs = std::filesystem;

const std::string bin = HV_BIN_DIR;

// Each test gets its own directory, in which the source goes through the real passes: a.hv becomes
// a.tok and a.idt, then a.chk. dump and refusals hand the result to the code generator in this
// process; tests of the coder program run it on the files left in the directory.
class Coder : public ::testing::Test {
protected:
    // check passes this directory with -I, so the include files have to be in place before a test
    // compiles anything.
    void SetUp() override {
        includes::install(dir.path() / "inc");
    }

    // The checked program of `source`, through lexgram and semantic.
    semantic::CheckedProgram check(const std::string& source) {
        scratch::writeAll(dir.path() / "a.hv", source);
        const childrun::Files quiet{.output = dir / "passes", .errors = dir / "passes"};
        // These are EXPECT and not ASSERT because ASSERT's plain return does not compile in a
        // method that returns a value. After a failed pass the method still goes on to the read
        // below, and the pass's own messages are in the failure text.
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

    // Fails the test if the generator has anything to report, so a dump looked at later comes from
    // an accepted program.
    std::string dump(const std::string& source) {
        const coder::Generated g = coder::generate(check(source));
        EXPECT_TRUE(g.diagnostics.empty());
        return vm::disassemble(g.program);
    }

    // Gives the generator's complaints as formatted lines; an empty list means that the program
    // was accepted.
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
    // The tab before and the space or newline after make this a whole-name match: looking for
    // INDEX does not find INDEXU, which the test below depends on.
    return dump.find("\t" + name + " ") != std::string::npos ||
           dump.find("\t" + name + "\n") != std::string::npos;
}

TEST_F(Coder, NotCheckedLeavesOutTheChecksItNames) {
    // The two programs differ in the clause alone. The body has something for each check: a(i) :=
    // i has a variable subscript and puts a signedint into a 0 .. 9 element, and there is an
    // assert and a case with a single label.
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
    // The subscript still has to be worked out without its check, so here one instruction replaces
    // another, where CHECK and ASSERT simply go.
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
    // Called for the a.chk it leaves behind; the tree it returns is not needed.
    check("var m : module\nend m;\n");
    std::string bytes = scratch::readAll(dir.path() / "a.chk");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // None of these gets as far as a tree: no bytes, bytes of another format, and the first half
    // of a good file.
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
        // The first newline must be the last character, so there is exactly one line. On empty
        // output both sides would be the same huge number, which is why the starts_with test has
        // to stand beside this one.
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
        EXPECT_FALSE(fs::exists(dir.path() / "bad.exe"));
    }
    // The undamaged file goes through the same program, which shows that the refusals above are
    // due to the damage.
    EXPECT_EQ(childrun::run({bin + "/coder", dir / "a.chk", dir / "a.exe"}, {}), 0);
    EXPECT_TRUE(fs::exists(dir.path() / "a.exe"));
}

// The ways the coder program fails outside the checked program: the wrong number of arguments
// (the usage line, status 2), a program file it cannot write (one line, status 1), and a refusal
// when a program file of that name is there already (the old file is kept as it was).
TEST_F(Coder, TheProgramSaysWhyItWritesNothing) {
    // A sound a.chk takes the checked program out of the question, so the first failures below
    // come from the arguments or the output file.
    check("var m : module\nend m;\n");
    const std::string usage = "coder: usage: coder checked-program program\n";
    EXPECT_EQ(childrun::run({bin + "/coder"}, {.output = dir / "out"}), 2);
    EXPECT_EQ(scratch::readAll(dir.path() / "out"), usage);
    EXPECT_EQ(childrun::run({bin + "/coder", dir / "a.chk"}, {.output = dir / "out"}), 2);
    EXPECT_EQ(scratch::readAll(dir.path() / "out"), usage);
    EXPECT_EQ(childrun::run({bin + "/coder", dir / "a.chk", dir / "a.exe", dir / "b.exe"},
                            {.output = dir / "out"}),
              2);
    EXPECT_EQ(scratch::readAll(dir.path() / "out"), usage);
    EXPECT_FALSE(fs::exists(dir.path() / "a.exe"));

    // The directory named missing is not created, so the file cannot be opened for writing.
    const std::string unwritable = (dir.path() / "missing" / "a.exe").string();
    EXPECT_EQ(childrun::run({bin + "/coder", dir / "a.chk", unwritable}, {.output = dir / "out"}),
              1);
    EXPECT_EQ(scratch::readAll(dir.path() / "out"), "coder: cannot write " + unwritable + "\n");
    EXPECT_FALSE(fs::exists(unwritable));

    // An empty checked file is refused, and the old text must survive: opening the output for
    // writing before the input is accepted would already have emptied it.
    scratch::writeAll(dir.path() / "old.exe", "the program of an earlier build");
    scratch::writeAll(dir.path() / "bad.chk", "");
    EXPECT_EQ(childrun::run({bin + "/coder", dir / "bad.chk", dir / "old.exe"},
                            {.output = dir / "out"}),
              1);
    EXPECT_EQ(scratch::readAll(dir.path() / "old.exe"), "the program of an earlier build");
}

// The first node of a kind, for the damage cases below.
semantic::Id firstExpr(const semantic::CheckedProgram& p, semantic::ExprKind kind) {
    // An Id is an index into its table, so the loop position is the result. When nothing matches,
    // the test is marked as failed and 0 is returned, so that the calling case can still finish.
    for (std::size_t i = 0; i < p.exprs.size(); ++i)
        if (p.exprs[i].kind == kind) return static_cast<semantic::Id>(i);
    ADD_FAILURE() << "no expression of kind " << static_cast<int>(kind);
    return 0;
}
semantic::Id firstStmt(const semantic::CheckedProgram& p, semantic::StmtKind kind) {
    for (std::size_t i = 0; i < p.stmts.size(); ++i)
        if (p.stmts[i].kind == kind) return static_cast<semantic::Id>(i);
    ADD_FAILURE() << "no statement of kind " << static_cast<int>(kind);
    return 0;
}
semantic::Id declNamed(const semantic::CheckedProgram& p, const std::string& name) {
    for (std::size_t i = 0; i < p.decls.size(); ++i)
        if (p.decls[i].name == name) return static_cast<semantic::Id>(i);
    ADD_FAILURE() << "no declaration " << name;
    return 0;
}
semantic::Id callOf(const semantic::CheckedProgram& p, const std::string& routine) {
    // The test against none comes before the lookup in decls, since none is not an index there.
    for (std::size_t i = 0; i < p.exprs.size(); ++i)
        if (p.exprs[i].kind == semantic::ExprKind::call && p.exprs[i].decl != semantic::none &&
            p.decls[p.exprs[i].decl].name == routine)
            return static_cast<semantic::Id>(i);
    ADD_FAILURE() << "no call of " << routine;
    return 0;
}
std::string n(const char* table, semantic::Id id) {
    return std::string(table) + " " + std::to_string(id);
}

// A checked program that reads but that the code generator cannot build: each case damages the
// tree of a program that checks clean and says what the coder program must answer. Unvalidated,
// each made the generator crash, hang, write a program the machine's verifier refuses, or write
// wrong code, as its name says (some were found by tests/fuzz/coder_fuzz.cpp, in the validation
// itself).
TEST_F(Coder, TheProgramRefusesADamagedTree) {
    using namespace semantic;
    // The cases find their targets by kind or name, so the program has to keep one of each: the
    // negation -n in show, the field and subscript in p.b(i), the return with a value in twice,
    // the loop and assignments in worker, and the constant limit.
    const std::string program =
        "include '%io'\n"
        "type pair = record\n    var a : signedint;\n    var b : array 1 .. 4 of char;\nend "
        "record;\n"
        "const limit := 3;\n"
        "var m : module\n    imports (pair, limit, putInt, newLine);\n"
        "    var p : pair;\n"
        "    procedure show (n : signedint) =\n    begin\n        putInt(-n, 2);\n    end show;\n"
        "    function twice (n : signedint) returns t : signedint =\n    begin\n"
        "        return (n * 2);\n    end twice;\n"
        "    process worker\n    begin\n        var i : signedint := 0;\n"
        "        loop\n            exit when i = limit;\n            i := i + 1;\n"
        "            p.b(i) := $x;\n        end loop;\n        show(twice(i));\n"
        "        newLine;\n    end worker;\n"
        "end m;\n";
    // damage both changes the tree and returns the expected words, since the Ids in the message
    // are not known until the tree has been built.
    struct Case {
        const char* name;
        // Damages the tree; gives what coder must say is damaged.
        std::function<std::string(CheckedProgram&)> damage;
    };
    const std::vector<Case> cases = {
        {"a list that holds no reference (read out of bounds)",
         [](CheckedProgram& p) {
             p.scopes[0].decls.push_back(none);
             return "scope 0 lists nothing";
         }},
        {"a process listed with no reference (read out of bounds)",
         [](CheckedProgram& p) {
             const Id module = p.decls[declNamed(p, "m")].unit;
             p.scopes[module].processes.push_back(none);
             return n("scope", module) + " lists nothing";
         }},
        {"a kind outside its enumeration",
         [](CheckedProgram& p) {
             const Id e = firstExpr(p, ExprKind::negate);
             p.exprs[e].kind = static_cast<ExprKind>(200);
             return n("expression", e) + " has no kind";
         }},
        {"a standard type of another kind (endless recursion)",
         [](CheckedProgram& p) {
             // The standard types have fixed places in the table, and the checker uses a
             // StandardType value directly as an Id, so an entry of another kind there misleads
             // whatever relies on it.
             p.types[1].kind = TypeKind::record;
             return std::string("type 1 is not its standard type");
         }},
        {"an expression that is its own operand (endless recursion)",
         [](CheckedProgram& p) {
             const Id e = firstExpr(p, ExprKind::negate);
             // The node now has two users, its old parent and itself, and that is how the cycle
             // shows: as a second use.
             p.exprs[e].left = e;
             return n("expression", e) + " is used twice";
         }},
        {"a statement used twice (endless or exponential code)",
         [](CheckedProgram& p) {
             const Id loop = firstStmt(p, StmtKind::loop);
             p.stmts[loop].body.push_back(loop);
             return n("statement", loop) + " is used twice";
         }},
        {"a scope that is its own parent (a hang)",
         [](CheckedProgram& p) {
             const Id module = p.decls[declNamed(p, "m")].unit;
             p.scopes[module].parent = module;
             return n("scope", module) + " is nested too deeply or in a cycle";
         }},
        {"a scope with two owners (a function made of a procedure's body)",
         [](CheckedProgram& p) {
             const Id show = p.decls[declNamed(p, "show")].unit;
             // twice now points at show's scope, which show still owns; the message names the
             // declaration that came second.
             p.decls[declNamed(p, "twice")].unit = show;
             return n("scope", show) + " has a second owner, " +
                    n("declaration", declNamed(p, "twice"));
         }},
        {"a record that contains itself",
         [](CheckedProgram& p) {
             const Id pair = p.decls[declNamed(p, "pair")].type;
             // The first field becomes the record itself, so working out its size would have no
             // end.
             p.types[pair].fields[0].type = pair;
             return n("type", pair) + " contains itself";
         }},
        {"an array larger than the machine's data (a size that overflows)",
         [](CheckedProgram& p) {
             const Id pair = p.decls[declNamed(p, "pair")].type;
             const Id array = p.types[pair].fields[1].type;
             // b is 1 .. 4 of char, so raising the high bound makes 2147483647 elements. The bound
             // still fits 32 bits, so it is the array that is refused, not the index as in the
             // next case.
             p.types[p.types[array].index].high = INT32_MAX;
             return n("type", array) + " is larger than the machine's data";
         }},
        {"an index beyond 32 bits (an overflow working out the sizes, found by the fuzzer)",
         [](CheckedProgram& p) {
             const Id pair = p.decls[declNamed(p, "pair")].type;
             const Id index = p.types[p.types[pair].fields[1].type].index;
             p.types[index].high = std::int64_t{1} << 60;
             return n("type", index) + " has bad bounds";
         }},
        {"a manifest constant whose value is not a literal (endless recursion)",
         [](CheckedProgram& p) {
             const Id limit = declNamed(p, "limit");
             // Whichever name expression comes first will do: it is turned into a use of limit,
             // then made the value of limit. Its type is set to match, leaving the value as the
             // one thing wrong.
             const Id name = firstExpr(p, ExprKind::name);
             p.exprs[name].decl = limit;
             p.exprs[name].type = p.decls[limit].type;
             p.decls[limit].value = name;  // the constant is its own value
             return n("declaration", limit) +
                    " is a manifest constant whose value is not a literal";
         }},
        {"a subscript without its index (an exception)",
         [](CheckedProgram& p) {
             const Id e = firstExpr(p, ExprKind::subscript);
             p.exprs[e].args.clear();
             return n("expression", e) + " is a subscript of what is not an array";
         }},
        {"a field beyond its record's fields (a store past the record)",
         [](CheckedProgram& p) {
             const Id e = firstExpr(p, ExprKind::field);
             // pair has two fields, numbered 0 and 1, so 7 is past the end.
             p.exprs[e].field = 7;
             return n("expression", e) + " is a field of what has no such field";
         }},
        {"a call with an argument missing (an unverifiable program)",
         [](CheckedProgram& p) {
             const Id e = callOf(p, "twice");
             p.exprs[e].args.clear();
             return n("expression", e) +
                    " calls a routine that is not built or with another number of arguments";
         }},
        {"a function called as a statement (a word left on the stack)",
         [](CheckedProgram& p) {
             const Id call = callOf(p, "show");
             // Both routines take one signedint, so the argument still fits and the wrong kind of
             // routine is all that is left to refuse.
             p.exprs[call].decl = declNamed(p, "twice");
             return n("expression", call) + " is not a procedure's call";
         }},
        {"a return with a value from a procedure (an unverifiable program)",
         [](CheckedProgram& p) {
             const Id ret = firstStmt(p, StmtKind::returnStmt);
             const Id show = p.decls[declNamed(p, "show")].unit;
             p.scopes[show].body.push_back(ret);
             // The return is moved, not copied: left in both bodies it would be a statement used
             // twice, which has a message of its own.
             p.scopes[p.decls[declNamed(p, "twice")].unit].body.clear();
             return n("statement", ret) + " returns a value outside a function";
         }},
        {"a variable of another routine (given a home of its own)",
         [](CheckedProgram& p) {
             const Id e = firstExpr(p, ExprKind::negate);
             const Id name = p.exprs[e].left;
             // The operand of -n in show now names worker's i. Both are signedint, so the types
             // agree and just the owner is wrong.
             p.exprs[name].decl = declNamed(p, "i");
             return n("expression", name) + " names a variable of another routine or block";
         }},
        {"an assignment to a constant (a store into its home)",
         [](CheckedProgram& p) {
             const Id s = firstStmt(p, StmtKind::assign);
             const Id target = p.stmts[s].target;
             p.exprs[target].decl = declNamed(p, "limit");
             // The type follows the new declaration, so that the target fails for being a constant
             // and not for a type mismatch.
             p.exprs[target].type = p.decls[declNamed(p, "limit")].type;
             return n("expression", target) + " is not a variable";
         }},
        {"a process listed twice (one declaration made two processes)",
         [](CheckedProgram& p) {
             const Id module = p.decls[declNamed(p, "m")].unit;
             const Id worker = declNamed(p, "worker");
             p.scopes[module].processes.push_back(worker);
             return n("declaration", worker) + " is not a process of its module";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its tree, so a new one is built; the validation after it shows that
        // the tree was sound before.
        CheckedProgram tree = check(program);
        ASSERT_EQ(coder::validateChecked(tree).damage, "");
        const std::string what = c.damage(tree);
        ASSERT_TRUE(semantic::writeCheckedFile(dir / "bad.chk", tree));
        // The file must still read, so that the refusal comes from the check of the tree and not
        // from the reader, which the damaged-file test covers.
        ASSERT_NO_THROW(semantic::readCheckedFile(dir / "bad.chk"));  // it reads
        EXPECT_EQ(childrun::run({bin + "/coder", dir / "bad.chk", dir / "bad.exe"},
                                {.output = dir / "out"}),
                  1);
        EXPECT_EQ(scratch::readAll(dir.path() / "out"),
                  "coder: the checked program is damaged: " + what + "\n");
        EXPECT_FALSE(fs::exists(dir.path() / "bad.exe"));
    }
}

// A sound program the generator cannot follow: a sum of 1200 terms nests deeper than the
// generator's limit (its recursion, and the validation's, must fit the stack of a sanitizer
// build). One line on the statement's line.
TEST_F(Coder, AnExpressionNestedTooDeeplyIsRefusedOnItsLine) {
    std::string sum = "i";
    // k runs from 1 to 1199, so with the first i the sum has 1200 terms.
    for (int k = 1; k < 1200; ++k) sum += " + i";
    check(
        "var m : module\n    initially\n    begin\n        var i : signedint := 0;\n"
        "        i := " +
        sum + ";\n    end;\nend m;\n");
    // The assignment is the fifth source line, however long the sum makes it, and the complaint
    // has to name that line.
    EXPECT_EQ(
        childrun::run({bin + "/coder", dir / "a.chk", dir / "a.exe"}, {.output = dir / "out"}), 1);
    EXPECT_EQ(scratch::readAll(dir.path() / "out"),
              "Line 5 of " + (dir / "a.hv") +
                  ": the expression is nested too deeply for the code generator\n");
    EXPECT_FALSE(fs::exists(dir.path() / "a.exe"));
}

}  // namespace
