// The driver stand-ins hvc.com and hvp.com, started the way the environment starts them, with
// small scripts in place of lexgram, semantic, faultmsg, coder and reflow (logging their arguments,
// writing given output, ending with a given status), and with the real passes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/child.h"
#include "tests/platform/dos/scratch.h"

namespace {

namespace fs = std::filesystem;

// The build supplies this directory as a macro. Tests start hvc.com and hvp.com from it by full
// path, so the emptied PATH doesn't hide them. The tests of the real passes also put it on PATH.
const std::string bin = HV_BIN_DIR;

// Gives a test its own scratch directory, which is also the working directory, plus a drive tree
// inside it and an environment that finds no pass program by accident. Member initializers run
// before SetUp, so the directory and the variables are already in place when SetUp creates the
// folders.
class PassDrivers : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripts are written straight into this folder, so it has to exist first. "nothing"
        // stays empty and serves as a PATH entry in which no lookup succeeds.
        fs::create_directories(hvlib());
        fs::create_directories(dir.path() / "nothing");
    }
    // Host location of what the drivers call c:\varisk\hvlib: HVDRIVES points at "drives", and
    // drive c is the folder "c" below it.
    fs::path hvlib() { return dir.path() / "drives" / "c" / "varisk" / "hvlib"; }

    // A script standing in for a pass program: logs its arguments one a line to "args", then
    // runs `body`.
    void fixture(const fs::path& path, const std::string& body) {
        // The redirection truncates "args", so the log holds only the latest start of a logging
        // script, and a missing "args" means none was started. Logging comes before the body, so
        // arguments are recorded even when the body kills the script. With PATH emptied, a body
        // has to use shell builtins or absolute paths such as /bin/cat.
        scratch::writeAll(path, "#!/bin/sh\nfor a do printf '%s\\n' \"$a\"; done > " +
                                    (dir / "args") + "\n" + body + "\n");
        // The script is started as a program, so it needs the execute bit. This mode admits the
        // owner only; a test that runs it as another user has to widen it.
        fs::permissions(path, fs::perms::owner_all);
    }
    // A script that logs nothing.
    void quietFixture(const fs::path& path, const std::string& body) {
        // For the other scripts of a chain: if two of them logged, the later one would overwrite
        // the arguments the test wants to see.
        scratch::writeAll(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
    }
    // Splits the log at its newlines, keeping empty arguments as empty strings. Each entry must
    // end in a newline, as the script's printf writes it. For "a.tok\na.idt\n" the loop cuts at
    // offsets 5 and 11, then stops with start at 12, the size.
    std::vector<std::string> loggedArguments() {
        std::vector<std::string> out;
        std::string all = scratch::readAll(dir.path() / "args");
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t end = all.find('\n', start);
            out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    // The line may carry redirections. Their relative names, such as "out" and "err", land in the
    // scratch directory because that is the working directory, and file() reads them back from
    // there.
    int run(const std::string& line) { return dos::runProgram(line); }
    std::string file(const std::string& name) { return scratch::readAll(dir.path() / name); }

    // Must stay the first member: the ones below use its path in their initializers. Destruction
    // runs in reverse, so the working directory and variable guards are gone before the directory
    // object is.
    scratch::Directory dir;
    scratch::WorkingDirectory cwd{dir.path()};
    scratch::Env drives{"HVDRIVES", dir / "drives"};
    scratch::Env searchPath{"PATH",
                            dir / "nothing"};  // nothing found through PATH unless a test says
    // Unset, so that a value in the caller's environment can't replace the default include
    // directory, c:\varisk\hvincl\, in the expected arguments.
    scratch::Env include{"HVCINC", std::nullopt};
};

TEST_F(PassDrivers, HvcRunsLexgram) {
    struct Case {
        const char* name;
        std::string lexgram;  // the script's body
        int status;
        std::string output;  // hvc's standard output and error
    };
    const std::string diagnostic = "Line 3 of wn000.hv: Syntax error at \"end\"";
    // A script killed by signal 9 is reported as 128 + 9 = 137, yet hvc itself still ends with 1.
    // Messages alone don't stop the build: the illegal character case prints a line, exits 0 and
    // gets its program.
    const std::vector<Case> cases = {
        {"syntax errors", "echo '" + diagnostic + "'; exit 1", 1, diagnostic + "\n"},
        {"no error: the program built", "exit 0", 0, ""},
        {"lexical messages only",
         "echo 'Line 1 of wn000.hv: Illegal character in source ignored'; exit 0", 0,
         "Line 1 of wn000.hv: Illegal character in source ignored\n"},
        {"an I/O failure", "echo '** I/O error on file x: unable to open file' >&2; exit 1", 1,
         "** I/O error on file x: unable to open file\n"},
        {"killed", "kill -9 $$", 1, "hvc: lexgram ended with status 137\n"},
    };
    // The later passes all succeed here, so only lexgram's behaviour differs between cases.
    // faultmsg as a plain cat lets lines through unchanged, and coder creates the file named by
    // its second argument, which makes wn000.exe a sign that the chain reached its end.
    quietFixture(hvlib() / "semantic.exe", "exit 0");
    quietFixture(hvlib() / "faultmsg.exe", "exec /bin/cat");
    quietFixture(hvlib() / "coder.exe", ": > \"$2\"");
    for (const Case& c : cases) {
        // A program left by an earlier successful case would otherwise make the existence check
        // below fail for a case that must build nothing.
        fs::remove(dir.path() / "wn000.exe");
        SCOPED_TRACE(c.name);
        // Both output files are created before the case's body runs, so the checks that they are
        // gone prove a removal, also after a failure or a kill. The body comes last because its
        // exit status is the script's.
        fixture(hvlib() / "lexgram.exe", ": > \"$2\"; : > \"$3\"\n" + c.lexgram);
        EXPECT_EQ(run(bin + "/hvc.com -o wn000.exe wn000.hv > out 2>&1"), c.status);
        EXPECT_EQ(file("out"), c.output);
        EXPECT_EQ(loggedArguments(), (std::vector<std::string>{"wn000.hv", "wn000.tok", "wn000.idt",
                                                               "-I", "c:\\varisk\\hvincl\\"}));
        EXPECT_FALSE(fs::exists(dir.path() / "wn000.tok"));
        EXPECT_FALSE(fs::exists(dir.path() / "wn000.idt"));
        EXPECT_EQ(fs::exists(dir.path() / "wn000.exe"), c.status == 0) << "built exactly then";
    }
}

// After a front end without syntax errors: semantic on the token stream and the identifier table,
// its coded lines through faultmsg with the identifier table; a program with warnings at most is
// built.
TEST_F(PassDrivers, HvcRunsTheSemanticPass) {
    quietFixture(hvlib() / "lexgram.exe", ": > \"$2\"; : > \"$3\"");
    quietFixture(hvlib() / "coder.exe", ": > \"$2\"");
    // Creates its third argument, a.chk, before failing, so the leftover check further down covers
    // a checked program from a failed run too.
    fixture(hvlib() / "semantic.exe", "echo 'Line 2 of a.hv: #36 5'; : > \"$3\"; exit 1");
    // Logs to "fargs" because "args" belongs to semantic in this test. sed reads the coded lines
    // from standard input and is named by absolute path since PATH finds nothing. Its pattern
    // matches only "#36 5", so the later "#11" line comes out as it went in.
    quietFixture(hvlib() / "faultmsg.exe",
                 "printf '%s\\n' \"$@\" > fargs; exec /bin/sed 's/#36 5/Symbol \"x\" has not been declared/'");
    EXPECT_EQ(run(bin + "/hvc.com -o a.exe a.hv > out 2>&1"), 1);
    EXPECT_EQ(file("out"), "Line 2 of a.hv: Symbol \"x\" has not been declared\n");
    EXPECT_EQ(loggedArguments(), (std::vector<std::string>{"a.tok", "a.idt", "a.chk"}));
    EXPECT_EQ(file("fargs"), "a.idt\n");
    // Warnings only: the program checked clean and is built.
    fixture(hvlib() / "semantic.exe", "echo 'Line 1 of a.hv: #11'; exit 0");
    EXPECT_EQ(run(bin + "/hvc.com -o a.exe a.hv > out 2>&1"), 0);
    EXPECT_EQ(file("out"), "Line 1 of a.hv: #11\n");
    EXPECT_TRUE(fs::exists(dir.path() / "a.exe"));
    // Clears the program built by the warnings-only run; otherwise a.exe in the list below would
    // say nothing about the killed run.
    fs::remove(dir.path() / "a.exe");
    fixture(hvlib() / "semantic.exe", "kill -9 $$");
    EXPECT_EQ(run(bin + "/hvc.com -o a.exe a.hv > out 2>&1"), 1);
    EXPECT_EQ(file("out"), "hvc: semantic ended with status 137\n");
    for (const char* left : {"a.tok", "a.idt", "a.sem", "a.chk", "a.exe"})
        EXPECT_FALSE(fs::exists(dir.path() / left)) << left;
    // lexgram still works, so hvc gets as far as the second pass before it finds one missing. Both
    // places fail: the file is gone from hvlib and PATH holds only the empty directory.
    fs::remove(hvlib() / "semantic.exe");
    EXPECT_EQ(run(bin + "/hvc.com -o a.exe a.hv > out 2>&1"), 1);
    EXPECT_EQ(file("out"),
              "hvc: semantic is not built (looked for c:\\varisk\\hvlib\\semantic.exe or PATH)\n");
}

// The semantic pass's coded output cannot be written (a directory has its name): one line
// naming it, status 1, and neither semantic nor the code generator is started.
TEST_F(PassDrivers, HvcCannotWriteTheCodedOutput) {
    quietFixture(hvlib() / "lexgram.exe", ": > \"$2\"; : > \"$3\"");
    fixture(hvlib() / "semantic.exe", "exit 0");
    quietFixture(hvlib() / "faultmsg.exe", "exec /bin/cat");
    quietFixture(hvlib() / "coder.exe", ": > \"$2\"");
    // A directory blocks opening the file for writing even for root, which a read-only file would
    // not.
    fs::create_directory(dir.path() / "a.sem");
    EXPECT_EQ(run(bin + "/hvc.com -o a.exe a.hv > out 2>&1"), 1);
    EXPECT_EQ(file("out"), "hvc: cannot write a.sem\n");
    // semantic is the only logging script in this test, so the absence of the log proves that it
    // never ran.
    EXPECT_FALSE(fs::exists(dir.path() / "args")) << "semantic was started";
    EXPECT_FALSE(fs::exists(dir.path() / "a.exe"));
    // The obstacle must survive hvc's cleanup, which is why a.sem is checked here and not in the
    // list of files that have to be gone.
    EXPECT_TRUE(fs::is_directory(dir.path() / "a.sem"));
    for (const char* left : {"a.tok", "a.idt", "a.chk"})
        EXPECT_FALSE(fs::exists(dir.path() / left)) << left;
}

// After a clean check: coder on the checked program, writing the program file; its lines reach
// the output and its status decides hvc's.
TEST_F(PassDrivers, HvcRunsTheCodeGenerator) {
    quietFixture(hvlib() / "lexgram.exe", ": > \"$2\"; : > \"$3\"");
    // Leaves a checked program behind, so that the removal of p.chk or a.chk after coder has
    // something to act on.
    quietFixture(hvlib() / "semantic.exe", ": > \"$3\"");
    quietFixture(hvlib() / "faultmsg.exe", "exec /bin/cat");
    struct Case {
        const char* name;
        std::string coder;  // the script's body
        std::string line;   // hvc's arguments
        int status;
        std::string output;
        std::vector<std::string> arguments;  // coder's
    };
    const std::string refusal = "Line 4 of a.hv: clearScreen is machine-dependent and not supported yet";
    // Intermediate files take their stem from the -o name when there is one: "-o p.exe a.hv" gives
    // p.chk. Without -o the stem comes from the source, giving a.chk and a.exe. A killed coder is
    // reported as 137, while hvc returns 1.
    const std::vector<Case> cases = {
        {"built", ": > \"$2\"", "-o p.exe a.hv", 0, "", {"p.chk", "p.exe"}},
        {"no -o: beside the source", ": > \"$2\"", "a.hv", 0, "", {"a.chk", "a.exe"}},
        {"refused", "echo '" + refusal + "'; exit 1", "-o p.exe a.hv", 1, refusal + "\n",
         {"p.chk", "p.exe"}},
        {"killed", "kill -9 $$", "-o p.exe a.hv", 1, "hvc: coder ended with status 137\n",
         {"p.chk", "p.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture(hvlib() / "coder.exe", c.coder);
        EXPECT_EQ(run(bin + "/hvc.com " + c.line + " > out 2>&1"), c.status);
        EXPECT_EQ(file("out"), c.output);
        EXPECT_EQ(loggedArguments(), c.arguments);
        // Both stems are checked in every case, so a file left under the wrong name is noticed as
        // well.
        for (const char* left : {"p.chk", "a.chk", "p.tok", "a.tok"})
            EXPECT_FALSE(fs::exists(dir.path() / left)) << left;
    }
    // The three earlier passes still succeed, so the missing coder is only discovered after the
    // check.
    fs::remove(hvlib() / "coder.exe");
    EXPECT_EQ(run(bin + "/hvc.com -o p.exe a.hv > out 2>&1"), 1);
    EXPECT_EQ(file("out"),
              "hvc: coder is not built (looked for c:\\varisk\\hvlib\\coder.exe or PATH)\n");
}

TEST_F(PassDrivers, HvcCommandLines) {
    // Failing at once ends hvc after its first pass, so no other pass program has to exist for
    // these cases.
    fixture(hvlib() / "lexgram.exe", "exit 1");
    struct Case {
        std::string line;
        std::vector<std::string> arguments;
        const char* includeVariable;
    };
    // Only the extension of the last path component is replaced: "dir.x\prog" becomes
    // dir.x\prog.tok, the dot in the directory name being left alone. An include directory without
    // a trailing backslash gets one, so d:\inc is passed as d:\inc\, and an empty HVCINC counts as
    // unset. The -t option is accepted but not handed to lexgram.
    const std::vector<Case> cases = {
        {"-o c:\\tmp\\wn000.exe c:\\tmp\\wn000.hv",
         {"c:\\tmp\\wn000.hv", "c:\\tmp\\wn000.tok", "c:\\tmp\\wn000.idt", "-I",
          "c:\\varisk\\hvincl\\"},
         nullptr},
        {"-t -o x.exe prog.hv", {"prog.hv", "x.tok", "x.idt", "-I", "d:\\inc\\"}, "d:\\inc"},
        {"prog.hv", {"prog.hv", "prog.tok", "prog.idt", "-I", "c:\\varisk\\hvincl\\"}, ""},
        {"-o dir.x\\prog c:\\a.hv",
         {"c:\\a.hv", "dir.x\\prog.tok", "dir.x\\prog.idt", "-I", "c:\\varisk\\hvincl\\"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A null pointer in the table means the variable is unset, which is kept apart from set
        // but empty. The guard lives for one pass of the loop.
        scratch::Env variable{"HVCINC", c.includeVariable
                                            ? std::optional<std::string>(c.includeVariable)
                                            : std::nullopt};
        EXPECT_EQ(run(bin + "/hvc.com " + c.line + " > out 2>&1"), 1);
        EXPECT_EQ(loggedArguments(), c.arguments);
    }
    // No source at all is a usage error, with status 2 to tell it from a failed compilation's 1.
    EXPECT_EQ(run(bin + "/hvc.com > out 2>&1"), 2);
    EXPECT_NE(file("out").find("usage"), std::string::npos);
}

TEST_F(PassDrivers, FindingThePassPrograms) {
    // Not built: one clear line, status 1.
    EXPECT_EQ(run(bin + "/hvc.com -o a.exe a.hv > out 2>&1"), 1);
    // The message gives the DOS spelling of the path, not the host path below the scratch
    // directory.
    EXPECT_EQ(file("out"),
              "hvc: lexgram is not built (looked for c:\\varisk\\hvlib\\lexgram.exe "
              "or PATH)\n");
    scratch::writeAll(dir.path() / "a.hv", "original\r\n");
    EXPECT_EQ(run(bin + "/hvp.com -n77 a.hv 2> err"), 1);
    EXPECT_EQ(file("err"),
              "hvp: reflow is not built (looked for c:\\varisk\\hvlib\\reflow.exe or "
              "PATH); a.hv left unchanged\n");
    EXPECT_EQ(file("a.hv"), "original\r\n");

    // Through PATH, under the bare name.
    fs::create_directories(dir.path() / "passes");
    fixture(dir.path() / "passes" / "lexgram", "echo from PATH; exit 1");
    {
        // The empty directory comes first, so the lookup has to go on to the second entry. In PATH
        // the program is called "lexgram", without the .exe it has in hvlib.
        scratch::Env withPasses{"PATH", dir / "nothing" + ":" + dir / "passes"};
        EXPECT_EQ(run(bin + "/hvc.com -o a.exe a.hv > out 2>&1"), 1);
        EXPECT_EQ(file("out"), "from PATH\n");
    }
    // The install directory comes first.
    fixture(hvlib() / "lexgram.exe", "echo from hvlib; exit 1");
    // PATH still offers a working lexgram, so the output tells which of the two was chosen.
    scratch::Env withPasses{"PATH", dir / "passes"};
    EXPECT_EQ(run(bin + "/hvc.com -o a.exe a.hv > out 2>&1"), 1);
    EXPECT_EQ(file("out"), "from hvlib\n");
    // A file that is not a program is passed over.
    fs::permissions(hvlib() / "lexgram.exe", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run(bin + "/hvc.com -o a.exe a.hv > out 2>&1"), 1);
    EXPECT_EQ(file("out"), "from PATH\n");
}

TEST_F(PassDrivers, HvpRewritesOnlyWhenReflowSucceeded) {
    struct Case {
        const char* name;
        std::string reflow;  // the script's body
        int status;
        std::string source;  // afterwards
        std::string errors;  // hvp's standard error
    };
    const std::string original = "var x:signedint;\r\n";
    const std::vector<Case> cases = {
        {"success", "printf 'var x : signedint;\\r\\n\\r\\n'; exit 0", 0,
         "var x : signedint;\r\n\r\n", ""},
        {"scanner message among the lines",
         "printf 'var x\\r\\nLine 1 of a.hv: Illegal character in source ignored\\r\\n: "
         "int;\\r\\n'; "
         "exit 0",
         1, original, "Line 1 of a.hv: Illegal character in source ignored\r\n"},
        {"parser message on standard error",
         "printf 'var x\\r\\n'; echo 'Line 1 of a.hv: Syntax error at \"x\"' >&2; exit 1", 1,
         original, "Line 1 of a.hv: Syntax error at \"x\"\n"},
        {"aborted",
         "printf 'text\\nLine 2 of a.hv: Comment not terminated\\n*** Processing aborted\\n'; "
         "exit 1",
         1, original, "Line 2 of a.hv: Comment not terminated\n*** Processing aborted\n"},
        {"a program line that only looks like one", "printf 'Line 3 of the text\\n'; exit 0", 0,
         "Line 3 of the text\n", ""},
        {"killed", "printf 'partial'; kill -9 $$", 1, original,
         "hvp: reflow ended with status 137; a.hv left unchanged\n"},
        {"odd status, no message", "exit 3", 1, original,
         "hvp: reflow ended with status 3; a.hv left unchanged\n"},
        // Read a block at a time: lines across the blocks, one far longer than a block.
        {"a line longer than a block",
         "printf '%100000s\\r\\nend\\r\\n' ''; exit 0", 0,
         std::string(100000, ' ') + "\r\nend\r\n", ""},
        {"a message across two blocks",
         "printf '%65530s\\nLine 9 of a.hv: Illegal character in source ignored\\n' ''; exit 0",
         1, original, "Line 9 of a.hv: Illegal character in source ignored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored for each case, since a successful one replaces the text.
        scratch::writeAll(dir.path() / "a.hv", original);
        fixture(hvlib() / "reflow.exe", c.reflow);
        EXPECT_EQ(run(bin + "/hvp.com -n77 a.hv 2> err"), c.status);
        // hvp turns the order round: the source comes first, then the width option.
        EXPECT_EQ(loggedArguments(), (std::vector<std::string>{"a.hv", "-n77"}));
        EXPECT_EQ(file("a.hv"), c.source);
        EXPECT_EQ(file("err"), c.errors);
        // rfind with position 0 only tests for a prefix, so this looks for names starting with
        // ".hvp". It runs after failures and successes alike.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".hvp", 0), std::string::npos)
                << "scratch file left: " << entry.path();
    }
    // Through a symbolic link the link's target is rewritten.
    fixture(hvlib() / "reflow.exe", "printf 'formatted\\r\\n'; exit 0");
    scratch::writeAll(dir.path() / "target.hv", original);
    fs::create_symlink("target.hv", dir.path() / "link.hv");
    EXPECT_EQ(run(bin + "/hvp.com -n77 link.hv 2> err"), 0) << file("err");
    // Replacing the link itself with a regular file would also give the right text when read
    // through link.hv, so the link and its target are checked separately.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.hv"));
    EXPECT_EQ(file("target.hv"), "formatted\r\n");
    // Without a width option reflow gets the source alone.
    fixture(hvlib() / "reflow.exe", "exit 0");
    EXPECT_EQ(run(bin + "/hvp.com a.hv 2> err"), 0);
    EXPECT_EQ(loggedArguments(), std::vector<std::string>{"a.hv"});
    // An unknown option is a usage error with status 2, unlike the 1 of a failed run.
    EXPECT_EQ(run(bin + "/hvp.com -x a.hv 2> err"), 2);
}

TEST_F(PassDrivers, HvcWithTheRealLexgram) {
    // hvlib is empty in this test, so all the passes are found through PATH, under their bare
    // names.
    scratch::Env withPasses{"PATH", bin};
    scratch::writeAll(dir.path() / "bad.hv", "const limit := 10;\r\nvar x : ;\r\n");
    EXPECT_EQ(run(bin + "/hvc.com -o bad.exe bad.hv > out 2>&1"), 1);
    const std::string out = file("out");
    // Only the beginning is compared; the rest of the line depends on how the real lexgram words
    // the offending symbol.
    EXPECT_EQ(out.rfind("Line 2 of bad.hv: Syntax error at ", 0), 0u) << out;
    EXPECT_EQ(out.find("no program built"), std::string::npos) << out;

    scratch::writeAll(dir.path() / "good.hv", "const limit := 10;\r\n");
    EXPECT_EQ(run(bin + "/hvc.com -o good.exe good.hv > out 2>&1"), 0);
    EXPECT_EQ(file("out"), "");
    EXPECT_TRUE(fs::exists(dir.path() / "good.exe"));

    scratch::writeAll(dir.path() / "wrong.hv", "const limit := 10;\r\nconst c : char := limit;\r\n");
    EXPECT_EQ(run(bin + "/hvc.com -o wrong.exe wrong.hv > out 2>&1"), 1);
    // This line passed through the real passes and ends in CR LF, while lines echoed by the
    // scripts in the other tests end in a bare newline.
    EXPECT_EQ(file("out"), "Line 2 of wrong.hv: Constant value is wrong type\r\n");
    for (const char* left : {"good.tok", "good.idt", "good.sem", "good.chk", "bad.tok",
                             "bad.idt", "bad.exe", "wrong.tok", "wrong.idt", "wrong.sem"})
        EXPECT_FALSE(fs::exists(dir.path() / left)) << left;
}

// The token stream and identifier table are removed only when lexgram wrote them: a source or
// an include that has the name of one stays.
TEST_F(PassDrivers, HvcRemovesOnlyWhatLexgramWrote) {
    scratch::Env withPasses{"PATH", bin};
    struct Case {
        const char* line;
        const char* kept;  // the input that has an output's name
    };
    // In the first case "-o part.exe" makes part.tok the token stream, which is also the file
    // main.hv includes. In the second, x.idt without -o gives the identifier table the name of the
    // source itself. Both runs fail, and the cleanup after the failure must not take the input
    // with it.
    for (const Case& c : {Case{"-o part.exe main.hv", "part.tok"}, Case{"x.idt", "x.idt"}}) {
        SCOPED_TRACE(c.line);
        scratch::writeAll(dir.path() / "main.hv", "include 'part.tok'\r\nconst m := 1;\r\n");
        scratch::writeAll(dir.path() / "part.tok", "const p := 2;\r\n");
        scratch::writeAll(dir.path() / "x.idt", "const x := 3;\r\n");
        EXPECT_EQ(run(bin + "/hvc.com " + c.line + " > out 2>&1"), 1);
        EXPECT_EQ(file("out"), std::string("** I/O error on file ") + c.kept +
                                   ": unable to open file\n");
        // Both files are compared whichever case ran; the content check also catches an input that
        // was truncated but not removed.
        EXPECT_EQ(file("part.tok"), "const p := 2;\r\n");
        EXPECT_EQ(file("x.idt"), "const x := 3;\r\n");
    }
}

// A source the user may not write is refused before reflow runs, though its directory is
// writable. As root every file may be written, so the run is then made as another user.
TEST_F(PassDrivers, HvpRefusesASourceTheUserMayNotWrite) {
    fixture(hvlib() / "reflow.exe", "printf 'formatted\\r\\n'; exit 0");
    // The run may be made as another user, who must be able to execute the script and to create
    // "args" and "err" in the directory. Opening the directory also leaves the source's own mode
    // as the only reason for a refusal.
    fs::permissions(hvlib() / "reflow.exe", fs::perms::all);
    fs::permissions(dir.path(), fs::perms::all);
    scratch::writeAll(dir.path() / "a.hv", "original\r\n");
    fs::permissions(dir.path() / "a.hv", fs::perms::owner_read | fs::perms::group_read |
                                             fs::perms::others_read);
    const std::string line = bin + "/hvp.com -n77 a.hv 2> err";
    int status = -1;
    if (::geteuid() != 0) {
        status = run(line);
    } else {
        // Giving up root can't be undone in the same process, so a child does it and the test
        // process keeps its rights.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            constexpr uid_t nobody = 65534;
            // The group has to change first: once the user id is no longer root, setgid would be
            // refused. Status 99 marks a failed switch, so it can't be mistaken for hvp's own
            // result. _exit ends the child without running the destructors and exit handlers it
            // inherited from the test process.
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(99);
            ::_exit(dos::runProgram(line));
        }
        int wait = 0;
        ASSERT_EQ(::waitpid(child, &wait, 0), child);
        // A child ended by a signal has no exit status to read, so that is ruled out before
        // WEXITSTATUS.
        ASSERT_TRUE(WIFEXITED(wait));
        status = WEXITSTATUS(wait);
        ASSERT_NE(status, 99) << "cannot run as another user";
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(file("err"), "hvp: a.hv may not be written; left unchanged\n");
    EXPECT_EQ(file("a.hv"), "original\r\n");
}

TEST_F(PassDrivers, HvpWithTheRealReflow) {
    scratch::Env withPasses{"PATH", bin};
    scratch::writeAll(dir.path() / "a.hv", "const   limit:=10;\r\n");
    EXPECT_EQ(run(bin + "/hvp.com -n77 a.hv 2> err"), 0) << file("err");
    EXPECT_EQ(file("err"), "");
    EXPECT_EQ(file("a.hv"), "const limit := 10;\r\n");
    // Here the real parser rejects the text, and the source has to come through byte for byte.
    scratch::writeAll(dir.path() / "b.hv", "const limit := ;\r\n");
    EXPECT_EQ(run(bin + "/hvp.com -n77 b.hv 2> err"), 1);
    EXPECT_EQ(file("b.hv"), "const limit := ;\r\n");
    EXPECT_EQ(file("err").rfind("Line 1 of b.hv: Syntax error at ", 0), 0u) << file("err");
}

}  // namespace

TEST_F(PassDrivers, HvpFailingToWriteLeavesTheSource) {
    // The script never reads its argument, so reflow succeeds even where the source is missing or
    // a directory. The failures below therefore come from hvp's own file handling.
    fixture(hvlib() / "reflow.exe", "printf 'formatted\\r\\n'; exit 0");
    // No directory to put the scratch file in.
    EXPECT_EQ(run(bin + "/hvp.com -n77 none\\a.hv 2> err"), 1);
    // The directory "none" doesn't exist. The scratch file belongs beside the source, so hvp has
    // nowhere to create it.
    EXPECT_EQ(file("err"), "hvp: cannot make a scratch file beside none\\a.hv\n");
    // The new text cannot take the old one's place: the old one stays, no scratch file left.
    fs::create_directories(dir.path() / "a.hv");
    // With a directory in the source's place, the scratch file can be made and filled, but it
    // can't replace a.hv. Only the start of the message is compared, since the reason after it may
    // vary.
    EXPECT_EQ(run(bin + "/hvp.com -n77 a.hv 2> err"), 1);
    EXPECT_EQ(file("err").rfind("hvp: cannot rewrite a.hv: ", 0), 0u) << file("err");
    EXPECT_TRUE(fs::is_directory(dir.path() / "a.hv"));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".hvp", 0), std::string::npos)
            << "scratch file left: " << entry.path();
}
