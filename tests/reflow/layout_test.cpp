// The formatter's layout: exact output for small sources, one case per rule, each also
// formatted a second time to check that formatted text stays as it is (and gives the same
// diagnostics).
#include <gtest/gtest.h>

#include <string>

#include "tests/reflow/reflow_run.h"

namespace reflow::test {
namespace {

// One source and the exact text it must become. The initializers below fill the members by
// position, so a new member belongs at the end and needs a default value, or the existing cases
// change meaning.
struct LayoutCase {
    // Appears only in the failure trace and takes no part in the check.
    const char* name;
    std::string source;
    // Includes any scanner diagnostics, at the place where they come out between the program
    // lines, because the scanner reports on standard output.
    std::string expected;  // standard output without carriage returns
    // Passed as the argument after the file name. When empty no such argument is passed at all,
    // and the cases then expect a width of 120 columns; the "-n" cases expect 80.
    std::string option = "";
};

// n characters of a text of words, blanks and punctuation.
std::string prose(std::size_t n) {
    // Grows by ten characters a round and is then cut to length: prose(299) builds 300 characters
    // and drops the last full stop. For n = 0 the loop does not run and the result is empty.
    std::string s;
    while (s.size() < n) s += "abcd efgh.";
    return s.substr(0, n);
}

// Reported once for each character past the 127th, which is where the repeat counts in the cases
// come from: 128 x, a tab and a y are 130 characters, so 3 reports; 126 x, two escapes and 22 y
// are 150, so 23. It must stay defined above layoutCases, since that array copies it while being
// initialized and objects of one source file are initialized in order of definition.
const std::string tooLong = "Line 1 of a.hv: Token too long; truncated to 127 characters\n";

// Shows tabs, so that a failure says where they are.
std::string visible(const std::string& s) {
    std::string v;
    // Both branches have to be strings for the conditional to have one type. "\tx" becomes
    // "<TAB>x"; all other characters pass unchanged, line feeds included.
    for (char c : s) v += c == '\t' ? std::string("<TAB>") : std::string(1, c);
    return v;
}

// In the expected text a level of nesting is four columns and a tab stands for eight, so the third
// level is a tab and four spaces. The width cases are counted to the column: "const c := " and
// eight names with their plus signs fill 114 columns, and a ninth name would end at 125, past 120.
// In the case of the statement moved off a comment's line, the comment ends at column 119, so "y"
// would fall on 121; it starts a new line at the statement's own indentation, not four columns
// deeper.
const LayoutCase layoutCases[] = {
    {"one statement per line", "procedure p = begin a := 1; b := 2 end p;\n",
     "procedure p =\n    begin\n\ta := 1;\n\tb := 2\n    end p;\n"},
    {"source line break inside a statement continues it",
     "procedure p = begin\nx :=\n1; y := 2\nend p;\n",
     "procedure p =\n    begin\n\tx :=\n\t    1;\n\ty := 2\n    end p;\n"},
    {"blank lines kept", "const a := 1;\n\n\nconst b := 2;\n",
     "const a := 1;\n\n\nconst b := 2;\n"},
    {"space rule",
     "procedure p = begin f(a,b); x := a.b; if x not = y then x := - y end if; g ( ) end p\n",
     "procedure p =\n    begin\n\tf (a, b);\n\tx := a.b;\n\tif x not= y then\n\t    x := - y\n"
     "\tend if;\n\tg ()\n    end p\n"},
    {"comment after the semicolon on a line of its own, without one on the statement's line",
     "procedure p = begin\nx := 1; % note\ny := 1 % note\nend p\n",
     "procedure p =\n    begin\n\tx := 1;\n\t% note\n\ty := 1 % note\n    end p\n"},
    {"missing semicolons are no error", "const a := 1 const b := 2\n",
     "const a := 1\nconst b := 2\n"},
    {"monitor body, imports, checked clause, initially",
     "var m : monitor imports (a, var b); checked; var c : condition; initially begin x := 1 end "
     "end monitor\n",
     "var m : monitor\n    imports (a, var b);\n    checked;\n    var c : condition;\n"
     "    initially\n\tbegin\n\t    x := 1\n\tend\nend monitor\n"},
    {"module with not checked, initially =, processes and a closing name",
     "var m : module exports (p); not checked; initially = begin end; process w(3) = begin x := 1 "
     "end w; process v begin end v end m\n",
     "var m : module\n    exports (p);\n    not checked;\n    initially =\n\tbegin\n\tend;\n"
     "    process w (3) =\n\tbegin\n\t    x := 1\n\tend w;\n    process v\n\tbegin\n\tend v\n"
     "end m\n"},
    {"external module headings",
     "var e : external module exports (p); procedure p(a : signedint) = external; function f "
     "returns r : signedint = external; end module\n",
     "var e : external module\n    exports (p);\n    procedure p (a : signedint) =\n\texternal;\n"
     "    function f returns r : signedint =\n\texternal;\nend module\n"},
    {"inline routines and external as a body",
     "inline procedure p = external;\ninline function f(x : char) returns r : boolean = begin r := "
     "true end f\n",
     "inline procedure p =\nexternal;\ninline function f (x : char) returns r : boolean =\n"
     "    begin\n\tr := true\n    end f\n"},
    {"record type, also after packed",
     "type r = record var a : signedint; var b : ^r end record; type s = packed record var c : "
     "char "
     "end record;\n",
     "type r =\n    record\n\tvar a : signedint;\n\tvar b : ^ r\n    end record;\ntype s = packed\n"
     "    record\n\tvar c : char\n    end record;\n"},
    {"if with elseif and else",
     "procedure p = begin if a then x := 1 elseif b then x := 2 else x := 3 end if end p\n",
     "procedure p =\n    begin\n\tif a then\n\t    x := 1\n\telseif b then\n\t    x := 2\n\telse\n"
     "\t    x := 3\n\tend if\n    end p\n"},
    {"loop and begin statements",
     "procedure p = begin loop exit when x = 0; x := x div 2 end loop; begin var i : signedint; i "
     ":= "
     "1 end end p\n",
     "procedure p =\n    begin\n\tloop\n\t    exit when x = 0;\n\t    x := x div 2\n\tend loop;\n"
     "\tbegin\n\t    var i : signedint;\n\t    i := 1\n\tend\n    end p\n"},
    {"case statement",
     "procedure p = begin case x of 1, 2 => a := 1 end 1; 3 => end 3; otherwise => b := 2 end case "
     "end p\n",
     "procedure p =\n    begin\n\tcase x of\n\t    1, 2 =>\n\t\ta := 1\n\t\tend 1;\n\t    3 =>\n"
     "\t\tend 3;\n\t    otherwise =>\n\t\tb := 2\n\tend case\n    end p\n"},
    {"twelve columns are one tab and four spaces",
     "var m : module procedure p = begin x := 1 end p end m\n",
     "var m : module\n    procedure p =\n\tbegin\n\t    x := 1\n\tend p\nend m\n"},
    {"brace comment of three lines", "{ a\n  b\n  c }\nconst x := 1;\n",
     "{ a\n b\n c }\nconst x := 1;\n"},
    {"brace comment pieces at the current indentation, blank lines inside kept",
     "procedure p = begin\n  { a\n\n    b\n  }\nx := 1 end p\n",
     "procedure p =\n    begin\n\t{ a\n\n\t b\n\t}\n\tx := 1\n    end p\n"},
    {"a further comment line without a leading blank gets the one space",
     "procedure p = begin\n    { first\na}\n  { second\nb\n\tc\n}\nx := 1 end p\n",
     "procedure p =\n    begin\n\t{ first\n\t a}\n\t{ second\n\t b\n\t c\n\t}\n\tx := 1\n"
     "    end p\n"},
    {"comment before a statement does not make it a continuation",
     "procedure p = begin\n% first\nx := 1 end p\n",
     "procedure p =\n    begin\n\t% first\n\tx := 1\n    end p\n"},
    {"include statement written back, nothing read", "include '%io'\nconst a := 1;\n",
     "include '%io'\nconst a := 1;\n"},
    {"a tab in a string or include name is written as its escape, a space stays",
     "include 'a\tb'\nconst s := 'x$Ty\tz w';\n", "include 'a$Tb'\nconst s := 'x$Ty$Tz w';\n"},
    {"a tab in a string's text past its 127th character is written as its escape",
     "const s := '" + std::string(128, 'x') + "\ty';\n",
     "const s :=\n" + repeat(tooLong, 3) + "'" + std::string(128, 'x') + "$Ty'\n    ;\n"},
    {"literals keep their spelling",
     "const a := 0FF#16 + 777#8 + $$N + $a + $$S; const s := 'it$'s $$5$N'; const B := TRUE;\n",
     "const a := 0FF#16 + 777#8 + $$N + $a + $$S;\nconst s := 'it$'s $$5$N';\nconst B := TRUE;\n"},
    {"subranges, sets, pointers, parameters",
     "procedure p(var a : array 1..parameter of char, b : universal, c : set of -5..n+1) = "
     "external\n",
     "procedure p (var a : array 1 .. parameter of char, b : universal, c : set of - 5 .. n + 1) "
     "=\n"
     "external\n"},
    {"form feed ends its line", "const a := 1;\f\nconst b := 2;\n",
     "const a := 1;\f\nconst b := 2;\n"},
    {"width 120: the token that would cross column 120 begins a continuation line",
     "const c := aaaaaaaaaa + bbbbbbbbbb + cccccccccc + dddddddddd + eeeeeeeeee + ffffffffff + "
     "gggggggggg + hhhhhhhhhh + iiiiiiiiii + jjjjjjjjjj + kkkkk;\n",
     "const c := aaaaaaaaaa + bbbbbbbbbb + cccccccccc + dddddddddd + eeeeeeeeee + ffffffffff + "
     "gggggggggg + hhhhhhhhhh +\n    iiiiiiiiii + jjjjjjjjjj + kkkkk;\n"},
    {"width 80 with -n77",
     "const c := aaaaaaaaaa + bbbbbbbbbb + cccccccccc + dddddddddd + eeeeeeeeee + ffffffffff;\n",
     "const c := aaaaaaaaaa + bbbbbbbbbb + cccccccccc + dddddddddd + eeeeeeeeee +\n"
     "    ffffffffff;\n",
     "-n77"},
    {"argument 2 without -n keeps 120 columns",
     "const c := aaaaaaaaaa + bbbbbbbbbb + cccccccccc + dddddddddd + eeeeeeeeee + ffffffffff;\n",
     "const c := aaaaaaaaaa + bbbbbbbbbb + cccccccccc + dddddddddd + eeeeeeeeee + ffffffffff;\n",
     "-x"},
    {"a long token moves left to end at the width",
     "var m : module var n : module procedure p = begin x := "
     "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' end p end n end "
     "m\n",
     "var m : module\n    var n : module\n\tprocedure p =\n\t    begin\n\t\tx :=\n"
     "       'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'\n"
     "\t    end p\n    end n\nend m\n",
     "-n"},
    {"a token longer than the width starts at column 0, nothing cut",
     "const c := '" + std::string(100, 'x') + "';\n",
     "const c :=\n'" + std::string(100, 'x') + "'\n    ;\n", "-n"},
    {"a statement the width moves off a comment's line is no continuation",
     "procedure p = begin\nx := 1;{ c\n d" + std::string(108, 'q') + "} y := 2;\nend p\n",
     "procedure p =\n    begin\n\tx := 1;\n\t{ c\n\t d" + std::string(108, 'q') +
         "}\n\ty := 2;\n    end p\n"},
    // Longer than a token's text holds (127 characters): written whole, as in the source.
    {"a comment of 300 characters, its text pieces back to back",
     "const a := 1;\n%" + prose(299) + "\nconst b := 2;\n",
     "const a := 1;\n%" + prose(299) + "\nconst b := 2;\n"},
    {"a brace comment line of 200 characters",
     "procedure p = begin\n{ a\n " + std::string(126, 'b') + "." + std::string(72, 'c') +
         "\n  }\nx := 1\nend p\n",
     "procedure p =\n    begin\n\t{ a\n " + std::string(126, 'b') + "." + std::string(72, 'c') +
         "\n\t}\n\tx := 1\n    end p\n"},
    {"a string of 150 characters is reported past the 127th but written whole",
     "const s := '" + std::string(126, 'x') + "$$$'" + std::string(22, 'y') + "';\n",
     "const s :=\n" + repeat(tooLong, 23) + "'" + std::string(126, 'x') + "$$$'" +
         std::string(22, 'y') + "'\n    ;\n"},
};

// Each case is formatted twice with the same option: the first run is compared with the expected
// text, the second with the first. A case therefore also fails when its expected layout is right
// but would itself be laid out differently as input.
TEST(Layout, ExactOutputAndStable) {
    // One workspace serves all cases, as each format call writes a.hv before it runs the program.
    Workspace w;
    for (const LayoutCase& c : layoutCases) {
        // The source is part of the trace because the name alone does not show what was formatted.
        SCOPED_TRACE(std::string(c.name) + "\nsource:\n" + c.source);
        const RunResult first = w.format(c.source, c.option);
        // Both sides go through visible, so a tab in place of eight spaces shows up in the failure
        // message. Diagnostics are still in the text here, so their wording and position are
        // checked too.
        EXPECT_EQ(visible(first.out), visible(c.expected));
        // This holds for the cases with overlong tokens as well: scanner diagnostics neither reach
        // the error file nor change the exit status.
        EXPECT_EQ(first.err, "");
        EXPECT_EQ(first.status, 0);
        // The diagnostics are taken out first; left in, they would be read as program text by the
        // second run.
        const RunResult again = w.format(programText(first.out), c.option);
        EXPECT_EQ(visible(programText(again.out)), visible(programText(first.out)))
            << "formatting again changed it";
        EXPECT_EQ(diagnosticCount(again.out), diagnosticCount(first.out));
    }
}

// Output lines end with a carriage return and a line feed, as the I/O package writes text.
TEST(Layout, LinesEndAsTextLines) {
    Workspace w;
    // raw is the one to look at, because out has had its carriage returns removed. The source is a
    // single line, so the first line end checked here is one the formatter added itself.
    EXPECT_EQ(w.format("const a := 1; const b := 2\n").raw, "const a := 1;\r\nconst b := 2\r\n");
}

}  // namespace
}  // namespace reflow::test
