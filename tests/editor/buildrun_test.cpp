// The build and run commands through headless runs. Small scripts in the work directory stand
// in for the outside programs (hvc, hvp, wes, wel, goexec): each logs its arguments, writes
// given text to standard output and standard error and ends with a given status. Then: each
// command line exactly, the notice for each count and status, the flag rules, messages about
// include files and other files, the messages file at start-up, and a session with the real
// stand-ins hvc.com and hvp.com.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "counterprogram.h"
#include "headless.h"

namespace editor {
namespace {

using testing::DriveTree;
using testing::Screen;
namespace fs = std::filesystem;

const std::string workSource = "c:\\varisk\\tmp\\wn000.hv";
const std::string workProgram = "c:\\varisk\\tmp\\wn000.exe";

bool showsError(const Screen& s, const std::string& message) {
    return s.rows[22].ends_with(message);
}

std::string tmp(const DriveTree& tree) { return tree.root() + "/drives/c/varisk/tmp/"; }

std::string readHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// How a stand-in behaves.
struct Behaviour {
    std::string out;  // written to standard output
    std::string err;  // written to standard error
    int status = 0;
    std::string extra;  // shell commands run before it ends
};

// NAME.com in the work directory: logs "--" and then its arguments, one a line, to NAME.log.
void standIn(const DriveTree& tree, const std::string& name, const Behaviour& b) {
    tree.write(name + ".out", b.out);
    tree.write(name + ".err", b.err);
    const std::string base = tree.path(name);
    tree.write(name + ".com", "#!/bin/sh\n{ echo --; for a do printf '%s\\n' \"$a\"; done; } >> " +
                                  base + ".log\ncat " + base + ".out\ncat " + base + ".err >&2\n" +
                                  b.extra + "\nexit " + std::to_string(b.status) + "\n");
    fs::permissions(tree.path(name + ".com"), fs::perms::owner_all);
}

// Shell commands that leave a work program which logs its arguments to prog.log.
std::string makesWorkProgram(const DriveTree& tree) {
    const std::string program = tmp(tree) + "wn000.exe";
    return "printf '#!/bin/sh\\n{ echo --; for a do printf \"%%s\\\\n\" \"$a\"; done; } >> " +
           tree.path("prog.log") + "\\n' > " + program + "; chmod +x " + program;
}

std::string fiveLines() { return "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n"; }

TEST(BuildCommands, CommandLines) {
    struct Case {
        std::string file, keys, log;
        std::string expected;  // the log: "--" before each call, then its arguments
    };
    const std::string S = workSource, P = workProgram;
    const std::vector<Case> cases = {
        {"a.hv", "C", "hvc", "--\n-o\n" + P + "\n" + S + "\n"},
        {"a.hv", ":C hvc -t<Enter>C:C .<Enter>", "hvc",
         "--\n-t\n-o\n" + P + "\n" + S + "\n--\n-t\n-o\n" + P + "\n" + S + "\n--\n-o\n" + P + "\n" +
             S + "\n"},
        {"a.hv", "P", "hvp", "--\n-n77\n" + S + "\n"},
        {"a.hv", ":P hvp -w<Enter>", "hvp", "--\n-w\n-n77\n" + S + "\n"},
        {"a.hv", ":S  a  b<Enter>", "wes", "--\n" + S + "\na\nb\n"},
        {"a.hv", "S", "wes", "--\n" + S + "\n"},
        {"a.hv", ":L x y<Enter>", "wel", "--\n" + S + "\n"},
        {"a.hv", "C:R a b<Enter>", "goexec", "--\n=3000\n" + P + "\na\nb\n"},
        {"a.hv", "CR", "goexec", "--\n=3000\n" + P + "\n"},
        {"prog.k", "C:R x<Enter>", "prog", "--\nx\n"},
        {"prog.k", "C:R x<Enter>", "goexec", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.keys);
        DriveTree tree;
        tree.write(c.file, fiveLines());
        standIn(tree, "hvc", {.extra = makesWorkProgram(tree)});
        for (const char* name : {"hvp", "wes", "wel", "goexec"}) standIn(tree, name, {});
        tree.run("pcwen", {c.file}, c.keys);
        EXPECT_EQ(tree.read(c.log + ".log"), c.expected);
        // The whole text went to the work source first, in DOS form.
        if (c.log != "goexec" && c.log != "prog") {
            EXPECT_EQ(readHost(tmp(tree) + "wn000.hv"), fiveLines());
        }
    }
}

TEST(BuildCommands, CompileNotices) {
    struct Case {
        const char* name;
        Behaviour hvc;
        std::string notice;
        bool programCurrent;
        std::string keys = "C";
    };
    const std::string d = "Line 2 of " + workSource + ": ";
    const std::vector<Case> cases = {
        {"clean", {}, "Done", true},
        {"one warning", {d + "warning one\n"}, "1 error detected (not serious)", true},
        {"two warnings", {d + "w1\n" + d + "w2\n"}, "2 errors detected (none serious)", true},
        {"both streams reach the error file",
         {"on standard output\n", "on standard error\n"},
         "2 errors detected (none serious)",
         true},
        {"one serious", {d + "Syntax error\n", "", 1}, "1 error detected (serious)", false},
        {"three serious",
         {d + "e1\n" + d + "e2\nundefined symbol\n", "", 2},
         "3 errors detected (some serious)",
         false},
        {"linker chatter only",
         {"Microsoft (R) Overlay Linker\nRun File [WN000.EXE]:\nLibraries [.LIB]:\n"},
         "Done",
         true},
        {"failed without a message", {"", "", 1}, "?compile failed, status 1", false},
        {"killed", {"", "", 0, "kill -9 $$"}, "?compile failed, status 137", false},
        {"no error file left",
         {"", "", 1, "rm -f $HVDRIVES/c/varisk/tmp/wn000.err"},
         "?compile failed, status 1",
         false},
        {"driver missing", {}, "?can't start nothere", false, ":C nothere -x<Enter>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveTree tree;
        tree.write("a.hv", fiveLines());
        Behaviour hvc = c.hvc;
        if (hvc.extra.empty()) hvc.extra = makesWorkProgram(tree);
        standIn(tree, "hvc", hvc);
        standIn(tree, "goexec", {});
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_TRUE(showsError(s, c.notice)) << s.dump();
        // "R" runs only a current program.
        const Screen r = tree.run("pcwen", {"a.hv"}, c.keys + "<Esc>R");
        EXPECT_EQ(showsError(r, "?must compile first"), !c.programCurrent) << r.dump();
        EXPECT_EQ(tree.exists("goexec.log"), c.programCurrent);
    }
}

TEST(BuildCommands, CompiledProgramGoesStaleOnAChange) {
    DriveTree tree;
    tree.write("a.hv", fiveLines());
    standIn(tree, "hvc", {.extra = makesWorkProgram(tree)});
    standIn(tree, "goexec", {});
    const Screen s = tree.run("pcwen", {"a.hv"}, "C:r a.hv<Enter>R");
    EXPECT_TRUE(showsError(s, "?must compile first")) << s.dump();
    EXPECT_FALSE(tree.exists("goexec.log"));
}

TEST(BuildCommands, ParagraphNotices) {
    struct Case {
        const char* name;
        Behaviour hvp;
        std::string notice;
        bool replaced;
        std::string keys = ":3<Enter>P";
    };
    const std::string d = "Line 2 of " + workSource + ": ";
    const std::string rewrite =
        "printf 'formatted one\\r\\nformatted two\\r\\nformatted three\\r\\nformatted four\\r\\n' "
        "> $HVDRIVES/c/varisk/tmp/wn000.hv";
    const std::vector<Case> cases = {
        {"reformatted", {.extra = rewrite}, "Done", true},
        {"standard output is not read",
         {.out = "chatter on the screen\n", .extra = rewrite},
         "Done",
         true},
        {"one message",
         {.err = d + "Syntax error\n", .status = 1, .extra = rewrite},
         "1 error detected",
         false},
        {"two messages", {.err = d + "m1\n" + d + "m2\n", .status = 1}, "2 errors detected", false},
        {"failed without a message",
         {.status = 1, .extra = rewrite},
         "?reformat failed, status 1",
         false},
        {"killed", {.extra = "kill -9 $$"}, "?reformat failed, status 137", false},
        {"emptied without a message",
         {.extra = ": > $HVDRIVES/c/varisk/tmp/wn000.hv"},
         "?reformat failed",
         false},
        {"work source gone",
         {.extra = "rm $HVDRIVES/c/varisk/tmp/wn000.hv"},
         "?can't read file",
         false},
        {"paragrapher missing", {}, "?can't start nothere", false, ":3<Enter>:P nothere<Enter>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveTree tree;
        tree.write("a.hv", fiveLines());
        standIn(tree, "hvp", c.hvp);
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_TRUE(showsError(s, c.notice)) << s.dump();
        if (c.replaced) {
            EXPECT_EQ(s.text(0), "formatted one");
            EXPECT_EQ(s.text(3), "formatted four");
            EXPECT_EQ(s.cursorRow, 2) << "the current line number is kept";
            EXPECT_EQ(s.rows[23], "") << "the work source is read without a report";
        } else {
            EXPECT_EQ(s.text(0), "one");
            EXPECT_EQ(s.text(4), "five");
        }
        EXPECT_EQ(readHost(tmp(tree) + "wn000.err").find("chatter"), std::string::npos);
        // Only a replaced text counts as modified: "q" is refused once.
        const Screen q = tree.run("pcwen", {"a.hv"}, c.keys + "<Esc>q");
        EXPECT_EQ(q.status, c.replaced ? 3 : 0) << q.dump();
    }
    // A message of the paragrapher is shown with its line.
    DriveTree tree;
    tree.write("a.hv", fiveLines());
    standIn(tree, "hvp", {.err = d + "Syntax error at \"two\"\n", .status = 1});
    const Screen s = tree.run("pcwen", {"a.hv"}, "P");
    EXPECT_EQ(s.rows[23], "Syntax error at \"two\"");
    EXPECT_EQ(s.marker(1), "E");
    EXPECT_EQ(s.cursorRow, 1);
}

TEST(BuildCommands, SubmitWelAndRunNotices) {
    struct Case {
        const char* name;
        std::string program;
        Behaviour behaviour;
        std::string keys;
        std::string notice;  // on the command row at the end of the keys
    };
    const std::vector<Case> cases = {
        {"submitted", "wes", {}, "S", "Done"},
        {"submit failed", "wes", {.status = 3}, ":S x<Enter>", "Submit failed due to errors"},
        {"wel's status is not looked at", "wel", {.status = 5}, "L", "Done"},
        {"run before a compile", "goexec", {}, "R", "?must compile first"},
        {"run launcher not startable", "hvc", {}, "CR", "run failed.  possible file open error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveTree tree;
        tree.write("a.hv", fiveLines());
        Behaviour b = c.behaviour;
        if (c.program == "hvc") {
            b.extra = makesWorkProgram(tree);
            // The real goexec is on PATH: a stand-in that cannot be started takes its place.
            tree.write("goexec.com", "#!/no/such/interpreter\n");
            fs::permissions(tree.path("goexec.com"), fs::perms::owner_all);
        }
        standIn(tree, c.program, b);
        const Screen s = tree.run("pcwen", {"a.hv"}, c.keys);
        EXPECT_TRUE(showsError(s, c.notice)) << s.dump();
    }
}

TEST(BuildCommands, RunAttachesRunTimeMessages) {
    DriveTree tree;
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
    tree.write("a.hv", text);
    standIn(tree, "hvc", {.extra = makesWorkProgram(tree)});
    standIn(tree, "goexec",
            {.out = "the program's output\n",
             .err = "Line 25 of " + workSource +
                    ": Range error\n"
                    "process\tmaxmem\n-------\t4000\nafter the table\n",
             .status = 1});
    // The keys run out at the prompt after the run: the first message is shown with its line.
    const Screen atPrompt = tree.run("pcwen", {"a.hv"}, "C:R<Enter>");
    EXPECT_EQ(atPrompt.rows[23], "Line 25 : Range error") << atPrompt.dump();
    EXPECT_NE(atPrompt.rows[24].find("[Hit return to continue]"), std::string::npos);
    // After the return the screen is drawn again around the line, with its message.
    const Screen after = tree.run("pcwen", {"a.hv"}, "C:R<Enter><Enter>");
    EXPECT_EQ(after.rows[23], "Range error") << after.dump();
    EXPECT_EQ(after.text(after.cursorRow), "line 25");
    EXPECT_EQ(after.marker(after.cursorRow), "E");
    // The process table went to the screen and the line after it was dropped: one message.
    const Screen next = tree.run("pcwen", {"a.hv"}, "C:R<Enter><Enter>:1<Enter>EE");
    EXPECT_TRUE(showsError(next, "?no more errors")) << next.dump();
}

TEST(BuildCommands, IncludeFileAndOtherFileMessages) {
    DriveTree tree;
    tree.write("a.hv", "one\r\ntwo\r\ninclude '%io';\r\nfour\r\nfive\r\n");
    tree.write("b.hv", "b one\r\nb two\r\nb three\r\n");
    standIn(tree, "hvc",
            {.out = "Line 7 of c:\\varisk\\hvincl\\io: Bad declaration\n"
                    "Line 2 of b.hv: about b\n",
             .status = 1});
    const Screen s = tree.run("pcwen", {"a.hv"}, "C");
    EXPECT_TRUE(showsError(s, "2 errors detected (some serious)")) << s.dump();
    EXPECT_EQ(s.rows[23], "Line 7 of %io: Bad declaration");
    EXPECT_EQ(s.cursorRow, 2);
    EXPECT_EQ(s.marker(2), "E");
    EXPECT_EQ(s.marker(4), "E") << "the other file's message went to the last line";

    // Editing the other file reads the error file again: its message attaches to its line.
    const Screen b = tree.run("pcwen", {"a.hv"}, "C:e b.hv<Enter>");
    EXPECT_EQ(b.marker(1), "E") << b.dump();
    EXPECT_EQ(b.cursorRow, 1);
    EXPECT_EQ(b.rows[23], "about b");
}

TEST(BuildCommands, MessagesFileAtStartUp) {
    DriveTree tree;
    tree.write("a.hv", fiveLines());
    tree.write("a.err", "Line 4 of a.hv: fourth\nLine 2 of a.hv: second\nLine 2 of a.hv: again\n");
    const Screen s = tree.run("pcwen", {"a.hv", "a.err"}, "");
    EXPECT_EQ(s.marker(1), "E") << s.dump();
    EXPECT_EQ(s.marker(3), "E");
    EXPECT_EQ(s.rows[23], "second");
    EXPECT_NE(s.rows[24].find("[ More ... ]"), std::string::npos) << "two messages";
    EXPECT_EQ(tree.run("pcwen", {"a.hv", "a.err"}, "<Esc>").cursorRow, 1) << "on line 2";

    const Screen missing = tree.run("pcwen", {"a.hv", "missing.err", "ignored"}, "");
    EXPECT_EQ(missing.rows[23], "a.hv : 5 lines") << missing.dump();
    EXPECT_EQ(missing.rows[22], "");
    EXPECT_EQ(missing.marker(0), "\u25BA");
}

using testing::counterProgram;

TEST(RealStandIns, CompileAndStepToTheError) {
    DriveTree tree;
    tree.write("counter.hv", counterProgram);
    const Screen s = tree.run("pcwen", {"counter.hv"}, "C:1<Enter>E");
    EXPECT_EQ(s.rows[23], "Syntax error at \";\"") << s.dump();
    EXPECT_EQ(s.text(s.cursorRow), "            total := total + ;");
    EXPECT_EQ(s.marker(s.cursorRow), "E");
    const Screen c = tree.run("pcwen", {"counter.hv"}, "C");
    EXPECT_TRUE(showsError(c, "1 error detected (serious)")) << c.dump();
    const Screen more = tree.run("pcwen", {"counter.hv"}, "CE");
    EXPECT_TRUE(showsError(more, "?no more errors")) << more.dump();
}

// With the real stand-ins: compile, step to the error, fix it with a substitute, compile again,
// reformat, write the file.
TEST(RealStandIns, CompileFixReformatWrite) {
    DriveTree tree;
    tree.write("counter.hv", counterProgram);
    const std::string fix = "C:1<Enter>E:s/+ ;/+ 1;/<Enter>";
    const Screen fixed = tree.run("pcwen", {"counter.hv"}, fix);
    EXPECT_EQ(fixed.text(fixed.cursorRow), "            total := total + 1;") << fixed.dump();

    // The program checks clean now and is built.
    const Screen compiled = tree.run("pcwen", {"counter.hv"}, fix + "C");
    EXPECT_TRUE(showsError(compiled, "Done")) << compiled.dump();

    const Screen done = tree.run("pcwen", {"counter.hv"}, fix + "P:w<Enter>q");
    EXPECT_EQ(done.status, 0) << done.dump();
    const std::string written = tree.read("counter.hv");
    EXPECT_NE(written.find("total := total + 1;"), std::string::npos) << written;
    EXPECT_EQ(written.find("+ ;"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\n"), std::string::npos) << written;
}

}  // namespace
}  // namespace editor
