// Text and name rules: tab expansion, indentation compression, the long-line split, file-name
// arguments, program file names, settings, the version text and the outside command lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commandlines.h"
#include "editor/filenames.h"
#include "editor/installpath.h"
#include "editor/settings.h"
#include "editor/textform.h"
#include "platform/dos/child.h"

namespace editor {
namespace {

// An input and the output expected for it, taken apart in this order by the loops below.
struct Pair {
    std::string in, out;
};

// Tab stops are eight columns apart, and a tab fills up to the next one: after seven characters it
// becomes one blank, after eight it becomes eight.
TEST(TextForm, TabsAndIndentation) {
    const std::vector<Pair> expand = {
        {"\tx", "        x"},           {"ab\tc", "ab      c"},
        {"1234567\t8", "1234567 8"},    {"12345678\t9", "12345678        9"},
        {"\t\t", std::string(16, ' ')}, {"", ""},
    };
    for (const auto& [in, out] : expand) EXPECT_EQ(expandTabs(in), out) << in;
    // Nothing is cut: a tab past column 255 still expands.
    EXPECT_EQ(expandTabs(std::string(255, 'a') + "\tb").size(), 257u);

    // Only whole groups of eight leading blanks turn into tabs. Twelve blanks give a tab and four
    // blanks, seven stay as they are, and blanks after the first other character are kept.
    const std::vector<Pair> compress = {
        {"        x", "\tx"},
        {"            x", "\t    x"},
        {std::string(16, ' ') + "y", "\t\ty"},
        {"       x", "       x"},
        {"a        b", "a        b"},
        {"          ", "\t  "},
        {"", ""},
    };
    for (const auto& [in, out] : compress) EXPECT_EQ(compressIndent(in), out) << in;
}

// The result counts characters from 1, so it is also the length of the first part: a blank at
// index 59 gives 60. With nothing to break at, the split comes at 100. The dot at index 100 is the
// 101st character and so out of reach, while a leading "+" followed by letters alone gives 1.
TEST(TextForm, SplitPosition) {
    struct Case {
        std::string text;
        std::size_t p;
    };
    const std::string letters(130, 'a');
    std::string blankAt60 = letters;
    blankAt60[59] = ' ';
    std::string underscore = letters;
    underscore[99] = '_';
    std::string dotAt101 = letters;
    dotAt101[100] = '.';
    const std::vector<Case> cases = {
        {letters, 100},
        {blankAt60, 60},
        {underscore, 100},
        {dotAt101, 100},
        {"+" + std::string(129, 'b'), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(splitPosition(c.text), c.p) << c.text;
}

// Leading blanks are dropped and inner ones kept. The name ends before a control character or a
// byte above the ASCII range, or after 50 characters, and what ended it stays in the buffer: 55
// letters give a name of 50 and leave 5.
TEST(FileNames, TakeFileName) {
    struct Case {
        std::string buffer, name, left;
    };
    // The literals with \x01 are written in two pieces because a hex escape takes in every hex
    // digit that follows, and "b" is one.
    const std::vector<Case> cases = {
        {"  a.hv", "a.hv", ""},
        {" my file", "my file", ""},
        {"", "", ""},
        {"a\x01"
         "b",
         "a",
         "\x01"
         "b"},
        {"x\xC8", "x", "\xC8"},
        {std::string(55, 'n'), std::string(50, 'n'), std::string(5, 'n')},
    };
    for (auto c : cases) {
        // takeFileName() removes the name from the string it is given, so it works on a copy and
        // the case's own buffer stays whole for the messages.
        std::string buffer = c.buffer;
        EXPECT_EQ(takeFileName(buffer), c.name) << c.buffer;
        EXPECT_EQ(buffer, c.left) << c.buffer;
    }
}

// Everything up to the last "\", "/" or ":" is dropped, then the name is cut at its first dot:
// "a:x.y.hv" becomes "x.y.hv", then "x" and "x.exe". Dots in directories therefore do not matter.
// The base is held to 46 characters, so that with ".exe" the result is at most 50.
TEST(FileNames, ProgramFileName) {
    const std::vector<Pair> cases = {
        {"prog.hv", "prog.exe"},
        {"prog", "prog.exe"},
        {"c:\\work\\prog.hv", "prog.exe"},
        {"a:x.y.hv", "x.exe"},
        {"dir/sub\\p.hv", "p.exe"},
        {std::string(48, 'q'), std::string(46, 'q') + ".exe"},
        {"c:\\my.dir\\prog.hv", "prog.exe"},
        {"..\\src\\prog.hv", "prog.exe"},
        {"./prog.hv", "prog.exe"},
        {"c:prog", "prog.exe"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(programFileName(in), out) << in;
}

// The list gives the include, help and temporary directories, in that order; a missing one is
// derived from the install directory.
TEST(Settings, DirectoriesAndWorkNames) {
    const Settings plain = buildSettings("c:\\varisk", {});
    EXPECT_EQ(plain.workProgram, "c:\\varisk\\tmp\\wn000.exe");
    EXPECT_EQ(plain.workSource, "c:\\varisk\\tmp\\wn000.hv");
    EXPECT_EQ(plain.workErrors, "c:\\varisk\\tmp\\wn000.err");
    EXPECT_EQ(plain.helpFile, "c:\\varisk\\wenhelp\\help");
    EXPECT_EQ(plain.includeDirectory, "c:\\varisk\\hvincl\\");

    const Settings moved = buildSettings("c:\\varisk", {"e:\\lib\\", "h:", "d:\\scratch"});
    // The separator is added without looking at the end of the given directory, so one that
    // already ends in a backslash gets a second.
    EXPECT_EQ(moved.includeDirectory, "e:\\lib\\\\");
    EXPECT_EQ(moved.helpFile, "h:\\help");
    EXPECT_EQ(moved.workSource, "d:\\scratch\\wn000.hv");

    // An empty string counts as a directory not given, so the default under the install directory
    // applies.
    const Settings empty = buildSettings("c:\\varisk", {"", "", ""});
    EXPECT_EQ(empty.workSource, "c:\\varisk\\tmp\\wn000.hv");

    // The number is set on a copy and padded to three digits: 7 gives "wn007".
    Settings second = plain;
    second.setWorkNumber(7);
    EXPECT_EQ(second.workBase, "c:\\varisk\\tmp\\wn007");
}

TEST(Settings, VersionBannerAndInstallPath) {
    EXPECT_EQ(revisionNumber("$Revision: 5.3 $"), "5.3");
    const Settings s = buildSettings(installDirectory(), {});
    // rfind() with start position 0 can match only at the front, so a result of 0 means the text
    // begins with these words.
    EXPECT_EQ(s.versionText.rfind("WEN Halvern Programming Environment  V5.3", 0), 0u);
    EXPECT_EQ(s.banner.rfind("WEN Halvern Programming Environment ", 0), 0u);
    EXPECT_NE(s.banner.find("   -   Type 'h' for help"), std::string::npos);
    EXPECT_LE(s.banner.size(), 79u) << "the banner fits one message row";
    EXPECT_EQ(installDirectory(), "c:\\varisk");
}

// The child's command as one line: the words between "|", then the redirections.
std::string dump(const dos::CommandLine& c) {
    std::string out = c.program;
    for (const std::string& argument : c.arguments) out += "|" + argument;
    // The redirections are written in a fixed order, so two commands dump alike whichever order
    // theirs were given in.
    if (!c.standardOutput.empty()) out += "|>" + c.standardOutput;
    if (!c.standardError.empty()) out += "|2>" + c.standardError;
    if (c.errorToOutput) out += "|2>&1";
    if (c.malformed) out += "|malformed";
    return out;
}

// A line carries both its text and the command split into words. `expected` is the text in the
// first test below and the dump of the command in the second.
struct Built {
    commandlines::ChildLine line;
    std::string expected;
};

TEST(CommandLines, EveryLineAsBuilt) {
    Settings s = buildSettings("c:\\varisk", {});
    // Sets a known compile command, so the expected lines do not depend on the default one.
    s.compileCommand = "hvc -t";
    const std::string w = "c:\\varisk\\tmp\\wn000";
    // Typed arguments are added after a blank of their own, so " a b" leaves two blanks in the
    // text; splitting into words takes no notice of that.
    const std::vector<Built> cases = {
        {commandlines::removeWorkProgram(s), "rm -f " + w + ".exe > nul: 2>&1"},
        {commandlines::copyProgramToWork(s, "p.exe"), "cp p.exe " + w + ".exe > nul: 2>&1"},
        {commandlines::removeProgram("p.exe"), "rm -f p.exe > nul: 2>&1"},
        {commandlines::copyWorkToProgram(s, "p.exe"), "cp " + w + ".exe p.exe > nul: 2>&1"},
        {commandlines::removeWorkFiles(s), "rm -f " + w + ".k " + w + ".exe > nul: 2>&1"},
        {commandlines::compile(s), "hvc -t -o " + w + ".exe " + w + ".hv > " + w + ".err 2>&1"},
        {commandlines::paragraph(s), "hvp -n77 " + w + ".hv 2> " + w + ".err"},
        {commandlines::submit(s, "x y"), "wes " + w + ".hv x y > nul: 2>&1"},
        {commandlines::wel(s), "wel " + w + ".hv > nul: 2>&1"},
        {commandlines::run(s, " a b"), "goexec =3000 " + w + ".exe  a b 2> " + w + ".err"},
        {commandlines::runDirect(s, " a"), w + ".exe  a 2> " + w + ".err"},
    };
    for (const auto& [built, expected] : cases) {
        EXPECT_EQ(built.text, expected);
        // With ordinary names the child gets exactly what the text reads as.
        EXPECT_EQ(dump(built.command), dump(dos::parseCommandLine(expected))) << expected;
    }
}

// Names with blanks, ">" or "2>&1" in them (a program file, a temporary directory) reach the
// child as one word or one redirection target; command words and typed words still split.
TEST(CommandLines, NamesStayWhole) {
    // The third directory holds the work files, so each work name now has a blank in it.
    Settings s = buildSettings("c:\\varisk", {"", "", "c:\\my tmp"});
    s.compileCommand = "hvc -t";
    const std::string w = "c:\\my tmp\\wn000";
    // How dump() shows "> nul: 2>&1".
    const std::string quiet = "|>nul:|2>&1";
    // Here the command cannot be checked against its parsed text, because "rm -f my prog.exe"
    // would split into two file names. The text serves only as a label when a case fails.
    const std::vector<Built> cases = {
        {commandlines::removeProgram("my prog.exe"), "rm|-f|my prog.exe" + quiet},
        {commandlines::copyWorkToProgram(s, "a > b.exe"), "cp|" + w + ".exe|a > b.exe" + quiet},
        {commandlines::copyProgramToWork(s, "x 2>&1 2> y.exe"),
         "cp|x 2>&1 2> y.exe|" + w + ".exe" + quiet},
        {commandlines::removeWorkProgram(s), "rm|-f|" + w + ".exe" + quiet},
        {commandlines::removeWorkFiles(s), "rm|-f|" + w + ".k|" + w + ".exe" + quiet},
        {commandlines::compile(s), "hvc|-t|-o|" + w + ".exe|" + w + ".hv|>" + w + ".err|2>&1"},
        {commandlines::paragraph(s), "hvp|-n77|" + w + ".hv|2>" + w + ".err"},
        {commandlines::submit(s, "x  y"), "wes|" + w + ".hv|x|y" + quiet},
        {commandlines::wel(s), "wel|" + w + ".hv" + quiet},
        {commandlines::run(s, " a b"), "goexec|=3000|" + w + ".exe|a|b|2>" + w + ".err"},
        {commandlines::runDirect(s, ""), w + ".exe|2>" + w + ".err"},
        // What the user typed reads as typed: a redirection word there redirects.
        {commandlines::run(s, " a > out"), "goexec|=3000|" + w + ".exe|a|>out|2>" + w + ".err"},
    };
    for (const auto& [built, expected] : cases)
        EXPECT_EQ(dump(built.command), expected) << built.text;
}

}  // namespace
}  // namespace editor
