// The pass as a whole: diagnostic lines exactly as written, exit statuses, the identifier table
// file, syntax-error recovery, the abort after 100 diagnostics, and bad input that must give
// diagnostics and never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "iopkg/iopkg.h"
#include "lexgram/tokenstream.h"
#include "tests/lexgram/lexgram_run.h"

namespace lexgram::test {
namespace {

struct DiagnosticCase {
    const char* source;
    const char* out;  // standard output, every line ending in "\r\n"
    int status;
    const char* dump;  // the token stream's dump, or nullptr to skip that check
};

const DiagnosticCase diagnosticCases[] = {
    {"var m : module\n\nbegin", "Line 3 of a.hv: Syntax error at \"begin\"\r\n", 1, nullptr},
    // keywords show their source spelling, integers their digits, literals their escaped text
    {"var m : module\nBEGIN", "Line 2 of a.hv: Syntax error at \"BEGIN\"\r\n", 1, nullptr},
    {"var m : module end 0FF#16", "Line 1 of a.hv: Syntax error at \"0FF\"\r\n", 1, nullptr},
    {"procedure p = begin x := 1 'it$'s $$ $N$E$F$S$T' end p",
     "Line 1 of a.hv: Syntax error at \"'it$'s $$ $N$E$F \t'\"\r\n", 1, nullptr},
    {"procedure p = begin x := 1 $$S end p", "Line 1 of a.hv: Syntax error at \"$$S\"\r\n", 1,
     nullptr},
    {"procedure p = begin x := 1 $$$ end p", "Line 1 of a.hv: Syntax error at \"$$$\"\r\n", 1,
     nullptr},
    // resynchronisation skips to the next ";" or line start, here to the end of the file
    {"procedure p = begin x := := end p",
     "Line 1 of a.hv: Syntax error at \":=\"\r\n"
     "Line 1 of a.hv: Syntax error (unexpected end of file)\r\n",
     1, nullptr},
    // a missing ")" of an imports list is reported once, at the token found instead
    {"var m : module\nimports (a b);\nend m", "Line 2 of a.hv: Syntax error at \"b\"\r\n", 1,
     "FileMark(a.hv) LineMark(1) Module(m) NameText(m) LineMark(2) Imports Ident(a)"
     " EndImports LineMark(2) LineMark(3) EndModule LineMark(3) EndProgram"},
    // after an error nothing more is reported before the next ";" or line start; then the
    // parser goes on, with placeholders for the operands it did not get
    {"procedure p = begin x := ) y z;\nq := ( end\nend p",
     "Line 1 of a.hv: Syntax error at \")\"\r\nLine 2 of a.hv: Syntax error at \"end\"\r\n", 1,
     "FileMark(a.hv) LineMark(1) Procedure Ident(p) NameText(p) LineMark(1) Begin LineMark(1)"
     " Ident(x) Assign Ident(#0) EndExpression LineMark(1) LineMark(2) Ident(q) Assign Paren"
     " Ident(#0) EndParen EndExpression LineMark(3) End EndName Ident(p) LineMark(3) EndProgram"},
    {"procedure p = begin", "Line 1 of a.hv: Syntax error (unexpected end of file)\r\n", 1,
     "FileMark(a.hv) LineMark(1) Procedure Ident(p) NameText(p) LineMark(1) Begin LineMark(1)"},
    {"const c := 1;\n)", "Line 2 of a.hv: Syntax error (extraneous program text)\r\n", 1,
     "FileMark(a.hv) LineMark(1) Const Ident(c) Integer(0:1) EndExpression LineMark(2)"
     " EndProgram"},
    // a lexical problem alone is reported and does not change the exit status
    {"const c := 1 _", "Line 1 of a.hv: Illegal character in source ignored\r\n", 0, nullptr},
    // bytes above 127 and NUL bytes end nothing: the program after them is read on
    {"const s := 'caf\xc3\xa9';\n{ \xe9t\xe9 }\nconst n := 1 \xff",
     "Line 1 of a.hv: Illegal character in source ignored\r\n"
     "Line 1 of a.hv: Illegal character in source ignored\r\n"
     "Line 3 of a.hv: Illegal character in source ignored\r\n",
     0,
     "FileMark(a.hv) LineMark(1) Const Ident(s) String(caf) EndExpression LineMark(3) Const"
     " Ident(n) Integer(0:1) EndExpression LineMark(3) EndProgram"},
};

TEST(PassDiagnostics, LinesAndStatuses) {
    for (const DiagnosticCase& c : diagnosticCases) {
        Workspace w;
        RunResult r = w.runSource(c.source);
        EXPECT_EQ(r.out, c.out) << c.source;
        EXPECT_EQ(r.status, c.status) << c.source;
        if (c.dump) {
            EXPECT_EQ(r.dump, c.dump) << c.source;
        }
        EXPECT_TRUE(r.hasTokens && r.hasIdentifiers) << c.source;
    }
}

TEST(PassDiagnostics, RelationsDoNotChain) {
    // a = b = c: the second "=" ends the statement, and is reported where a statement must end
    Workspace w;
    RunResult r = w.runSource("procedure p = begin x := a = b = c end p");
    EXPECT_EQ(r.out, "Line 1 of a.hv: Syntax error at \"=\"\r\n");
    EXPECT_EQ(r.status, 1);
}

TEST(PassDiagnostics, HundredthDiagnosticAborts) {
    std::string source = "procedure p = begin\n";
    for (int i = 0; i < 150; ++i) source += "x := ;\n";
    source += "end p\n";
    Workspace w;
    RunResult r = w.runSource(source);
    std::string expected;
    for (int line = 2; line <= 101; ++line)
        expected += "Line " + std::to_string(line) + " of a.hv: Syntax error at \";\"\r\n";
    expected += "*** Processing aborted\r\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 1);
    ASSERT_TRUE(r.hasTokens);
    EXPECT_EQ(r.dump.find("EndProgram"), std::string::npos);
    EXPECT_EQ(r.identifiers.size(), 1201u);
}

TEST(PassDiagnostics, NestingTooDeepStopsTheRun) {
    auto nested = [](int depth) {
        return "procedure p = begin x := " + std::string(depth, '(') + "1" +
               std::string(depth, ')') + " end p";
    };
    Workspace w;
    RunResult ok = w.runSource(nested(100));
    EXPECT_EQ(ok.out, "");
    EXPECT_EQ(ok.status, 0);
    RunResult deep = w.runSource(nested(200));
    EXPECT_EQ(deep.out, "Line 1 of a.hv: Nesting too deep\r\n*** Processing aborted\r\n");
    EXPECT_EQ(deep.status, 1);
    EXPECT_EQ(deep.dump.find("EndProgram"), std::string::npos);
    // statements nest through two rules a level
    std::string blocks = "procedure p = begin ";
    for (int i = 0; i < 200; ++i) blocks += "begin ";
    for (int i = 0; i < 200; ++i) blocks += "end; ";
    RunResult b = w.runSource(blocks + "end p");
    EXPECT_EQ(b.out, "Line 1 of a.hv: Nesting too deep\r\n*** Processing aborted\r\n");
    EXPECT_EQ(b.status, 1);
}

TEST(PassDiagnostics, ScannerFatalStopsTheParser) {
    // More identifiers than the table holds: "Too many identifiers" ends the pass at once, and
    // "*** Processing aborted" is the last line, also when the parser still accepts the name
    // that overflowed and the scanner meets an illegal character right after it.
    for (const char* statement : {" := 1;\n", " _);\n"}) {
        const bool inWait = statement[1] == '_';
        std::string source = "procedure p = begin\n";
        for (int i = 0; i < 10000; ++i)
            source += (inWait ? "wait(x" : "x") + std::to_string(i) + statement;
        source += "end p\n";
        Workspace w;
        RunResult r = w.runSource(source);
        const std::string tail = ": Too many identifiers\r\n*** Processing aborted\r\n";
        ASSERT_GE(r.out.size(), tail.size()) << statement;
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << statement;
        EXPECT_EQ(r.out.find("Syntax error"), std::string::npos) << statement;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.dump.find("EndProgram"), std::string::npos);
        EXPECT_EQ(r.identifiers.size(), 1201u);
    }
}

TEST(PassIdentifierFile, KeywordsAndNamesBySlot) {
    Workspace w;
    RunResult r = w.runSource("");
    ASSERT_TRUE(r.hasIdentifiers);
    EXPECT_EQ(r.identifiers.size(), 1201u);
    ASSERT_GE(r.identifierFile.size(), 2u);
    EXPECT_EQ(r.identifierFile.substr(r.identifierFile.size() - 2), "\r\n");
    int filled = 0;
    for (const std::string& name : r.identifiers) filled += !name.empty();
    EXPECT_EQ(filled, 75);  // the keywords only
    EXPECT_NE(std::find(r.identifiers.begin(), r.identifiers.end(), "addresstype"),
              r.identifiers.end());

    // the slot written after OutIdent is the identifier file's line holding the name
    RunResult named = w.runSource("const Total := 1");
    EXPECT_EQ(named.dump,
              "FileMark(a.hv) LineMark(1) Const Ident(Total) Integer(0:1)"
              " EndExpression LineMark(1) EndProgram");
}

TEST(PassCommandLine, StatusesAndIncludeDirectory) {
    Workspace w;
    RunResult missing = w.run({"nosuch.hv", "a.tok", "a.ids"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    std::string err = missing.err;
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
    EXPECT_EQ(err, "** I/O error on file nosuch.hv: unable to open file");

    w.write("lib/x", "const x := 1");
    w.write("a.hv", "include '%x'");
    // an argument 4 that merely begins with "-I" selects argument 5 as the directory
    RunResult r = w.run({"a.hv", "a.tok", "a.ids", "-Ifoo", "lib/"});
    EXPECT_EQ(r.status, 0) << r.out;
    // the include comes before the first token, so the first mark names the included file
    EXPECT_EQ(r.dump,
              "FileMark(lib/x) LineMark(1) Const Ident(x) Integer(0:1) EndExpression"
              " FileMark(a.hv) LineMark(1) EndProgram");
}

// An output file that is the source or the other output is refused before anything is opened
// or written: the I/O failure line for that output, status 1, the source and the other files
// as they were. The same file is found under another spelling and through a hard link.
TEST(PassCommandLine, OutputThatIsAnInputOrTheOtherOutputIsRefused) {
    struct ClashCase {
        std::vector<std::string> arguments;
        const char* refused;  // the name in the failure line
    };
    const ClashCase cases[] = {
        {{"s.hv", "s.hv", "s.ids"}, "s.hv"},
        {{"s.hv", "x", "x"}, "x"},
        {{"s.hv", "x.tok", "s.hv"}, "s.hv"},
        {{"s.hv", "./s.hv", "s.ids"}, "./s.hv"},
        {{"s.hv", "link.hv", "s.ids"}, "link.hv"},
        {{"s.hv", "old.tok", "./old.tok"}, "./old.tok"},
        {{"%s.hv", "a.tok", "lib/s.hv", "-I", "lib/"}, "lib/s.hv"},
    };
    const std::string source = "const c := 1\n";
    for (const ClashCase& c : cases) {
        std::string args;
        for (const std::string& a : c.arguments) args += a + " ";
        Workspace w;
        w.write("s.hv", source);
        w.write("lib/s.hv", source);
        w.write("old.tok", "kept");
        std::filesystem::create_hard_link(w.dir() / "s.hv", w.dir() / "link.hv");
        RunResult r = w.run(c.arguments);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.out, "") << args;
        std::string err = r.err;
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        EXPECT_EQ(err, std::string("** I/O error on file ") + c.refused + ": unable to open file")
            << args;
        for (const char* name : {"s.hv", "lib/s.hv"}) {
            std::ifstream in(w.dir() / name, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            EXPECT_EQ(bytes.str(), source) << args << ": " << name;
        }
        std::ifstream old(w.dir() / "old.tok", std::ios::binary);
        std::stringstream kept;
        kept << old.rdbuf();
        EXPECT_EQ(kept.str(), "kept") << args;
        for (const char* name : {"x", "x.tok", "a.tok", "s.ids"})
            EXPECT_FALSE(std::filesystem::exists(w.dir() / name)) << args << ": " << name;
    }
    // Outputs to the null device, or to two distinct new files, are no clash.
    Workspace w;
    w.write("s.hv", source);
    EXPECT_EQ(w.run({"s.hv", "nul", "nul"}).status, 0);
    RunResult fine = w.run({"s.hv", "s.tok", "s.ids"});
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_TRUE(fine.hasTokens && fine.hasIdentifiers);
}

// The token stream's buffer: operations of every size, written across several blocks (operands
// straddling the block ends), arrive complete and in order; once stopped, the stream refuses
// further writes and flush still hands over what was gathered.
TEST(PassTokenStream, BlocksAndStop) {
    Workspace w;
    const std::string path = (w.dir() / "s.tok").string();
    std::string expected;
    {
        iopkg::IoPackage io;
        const int file = io.openNamed(path, iopkg::Mode::write, iopkg::Kind::binary);
        TokenStream out(io, file);
        const std::string text(200, 'x');  // cut to 127 characters
        for (int n = 0; expected.size() < 3 * TokenStream::bufferSize + 1000; ++n) {
            ASSERT_TRUE(out.ready());
            const auto v = static_cast<std::uint8_t>(n);
            switch (n % 4) {
            case 0:
                out.put(v);
                expected += static_cast<char>(v);
                break;
            case 1:
                out.putWord(static_cast<std::uint16_t>(0x1234 + n));
                expected += static_cast<char>((0x1234 + n) & 0xFF);
                expected += static_cast<char>(((0x1234 + n) >> 8) & 0xFF);
                break;
            case 2:
                out.putText(std::string_view(text).substr(0, n % 150));
                expected += static_cast<char>(std::min(n % 150, 127));
                expected += text.substr(0, std::min(n % 150, 127));
                break;
            default:
                out.putInteger(2, 0x0102, 0x0304);
                expected += std::string("\x02\x04\x03\x02\x01", 5);
                break;
            }
        }
        out.stop();
        EXPECT_FALSE(out.ready());
        out.flush();
        io.close(file);
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_EQ(bytes.str().size(), expected.size());
    EXPECT_TRUE(bytes.str() == expected);
}

TEST(PassBadInput, NeverCrashes) {
    std::mt19937 random(4);
    std::vector<std::string> sources = {
        std::string("const c := 1\0 junk after the NUL", 33),
        std::string(5000, '('),
        std::string(70000, 'a'),                 // one long line, one long identifier
        "procedure p = begin x := 'abc\nend p",  // a string running into the line end
        "{ never closed\n\n",                    // a comment running into the end of file
        "procedure p = begin case x of end p",
        "var m : module process q( end m",
        "\xff\xfe\x80 type \x90 t = \x01\x02",
    };
    for (int n = 0; n < 20; ++n) {
        std::string junk(4000, ' ');
        for (char& c : junk) c = static_cast<char>(random() % 256);
        sources.push_back(junk);
        std::string words;  // tokens of the language in random order
        const char* pieces[] = {
            "begin ", "end ",  "(",   ")",   "x ",   ":= ",        "; ",      "if ",
            "then ",  "case ", "of ", "=> ", "var ", ": ",         "module ", "\n",
            "1 ",     "'s' ",  "$c ", ". ",  ".. ",  "procedure ", "record "};
        for (int i = 0; i < 2000; ++i) words += pieces[random() % std::size(pieces)];
        sources.push_back(words);
    }
    for (const std::string& source : sources) {
        Workspace w;
        RunResult r = w.runSource(source);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << "\n" << source.substr(0, 200);
        EXPECT_TRUE(r.hasTokens && r.hasIdentifiers);
        EXPECT_EQ(r.identifiers.size(), 1201u);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.dump.find("<bad"), std::string::npos) << source.substr(0, 200);
    }
}

}  // namespace
}  // namespace lexgram::test
