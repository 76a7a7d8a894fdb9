// The parser's token streams, rule by rule, through whole runs of build/bin/lexgram: each case
// is a small source and the dump of the stream it must give (tokendump.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/lexgram/lexgram_run.h"

namespace lexgram::test {
namespace {

// One row of the two dump tables. The loops below join head, `expected` and tail with single
// spaces and compare the result as one string, so `expected` has no space at either end and closes
// with the line mark that stands before the tail. The row for "const c := 5" is thus checked
// against FileMark(a.hv) LineMark(1) Const Ident(c) Integer(0:5) EndExpression LineMark(1)
// EndProgram.
struct StreamCase {
    // A whole program in topLevelCases, but only the body of a procedure in statementCases; there
    // it must stay on one line, because the tail expects LineMark(1).
    const char* source;
    // Expressions are in postfix order: a + b * c is Ident(a) Ident(b) Ident(c) Multiply Add. The
    // logical operators and the relations also write a mark after their left operand, so p and q
    // is Ident(p) AndLeft Ident(q) And.
    const char* expected;  // the dump between the fixed head and tail of the wrapper
};

// Declarations at the top level: the dump without "FileMark(a.hv) LineMark(1) " and
// " EndProgram".
const StreamCase topLevelCases[] = {
    {"const c := 5", "Const Ident(c) Integer(0:5) EndExpression LineMark(1)"},
    {"type t = forward", "Type Ident(t) Forward LineMark(1)"},
    {"const a : array 1 .. 3 of signedint := (1, 2, 3)",
     "Const Ident(a) ConstType Array Subrange Integer(0:1) EndExpression Integer(0:3) EndExpression"
     " SignedInt ConstList Integer(0:1) EndExpression Integer(0:2) EndExpression Integer(0:3)"
     " EndExpression EndConstList LineMark(1)"},
    {"type s = -5 .. n",
     "Type Ident(s) Subrange Integer(0:5) Negate EndExpression Ident(n) EndExpression LineMark(1)"},
    {"type s = -a.b .. 2",
     "Type Ident(s) Subrange Ident(a) Field Ident(b) Negate EndExpression Integer(0:2)"
     " EndExpression LineMark(1)"},
    {"type r = record\nvar a : char;\nvar b : boolean\nend record",
     "Type Ident(r) Record LineMark(2) Var Ident(a) CharType LineMark(3) Var Ident(b) Boolean"
     " LineMark(4) EndRecord LineMark(4)"},
    {"type a = packed array char of ^t; type b = set of 1 .. 10; type c = x.y;"
     " type d = x.y .. 5 + 1; type e = $a .. $z; type f = packed record end record",
     "Type Ident(a) Packed Array CharType Pointer Ident(t) LineMark(1)"
     " Type Ident(b) Set Subrange Integer(0:1) EndExpression Integer(0:10) EndExpression "
     "LineMark(1)"
     " Type Ident(c) Ident(x) Field Ident(y) LineMark(1)"
     " Type Ident(d) Subrange Ident(x) Field Ident(y) EndExpression Integer(0:5) Integer(0:1) Add"
     " EndExpression LineMark(1)"
     " Type Ident(e) Subrange CharLit(a) EndExpression CharLit(z) EndExpression LineMark(1)"
     " Type Ident(f) Packed Record LineMark(1) EndRecord LineMark(1)"},
    {"type u = unsignedint; type l = longint; type h = shortint; type g = storageunit;"
     " type p = addresstype; type q = n",
     "Type Ident(u) UnsignedInt LineMark(1) Type Ident(l) LongInt LineMark(1) Type Ident(h)"
     " ShortInt LineMark(1) Type Ident(g) StorageUnit LineMark(1) Type Ident(p) AddressType"
     " LineMark(1) Type Ident(q) Ident(n) LineMark(1)"},
    // A top-level module: its name as an identifier and as text; the closing name is not written.
    {"var m : module\nexports (p);\nvar x : signedint := 1;\nprocedure p = begin x := 2 end p;\n"
     "initially begin x := 0 end;\nend m",
     "Module(m) NameText(m) LineMark(2) Exports Ident(p) EndExports LineMark(3) Var Ident(x)"
     " SignedInt InitialValue Integer(0:1) EndExpression LineMark(4) Procedure Ident(p) NameText(p)"
     " LineMark(4) Begin LineMark(4) Ident(x) Assign Integer(0:2) EndExpression LineMark(4) End"
     " EndName Ident(p) LineMark(5) Initially LineMark(5) Begin LineMark(5) Ident(x) Assign"
     " Integer(0:0) EndExpression LineMark(5) End LineMark(6) EndModule LineMark(6)"},
    {"var m : module\nimports (var a, b);\nnot checked;\nprocess w(1) = begin end w;\nend module",
     "Module(m) NameText(m) LineMark(2) Imports Var Ident(a) Ident(b) EndImports LineMark(3)"
     " NotChecked LineMark(4) Process Ident(w) ProcessArgument Integer(0:1) EndExpression"
     " LineMark(4) Begin LineMark(4) End EndName Ident(w) LineMark(5) EndModule LineMark(5)"},
    {"var m : module checked; initially = begin end; process w begin end w; end m",
     "Module(m) NameText(m) LineMark(1) Checked LineMark(1) Initially LineMark(1) Begin"
     " LineMark(1) End LineMark(1) Process Ident(w) LineMark(1) Begin LineMark(1) End EndName"
     " Ident(w) LineMark(1) EndModule LineMark(1)"},
    {"var q : monitor\nvar c : condition;\nvar pc : priority condition;\n"
     "var ca : array 1 .. 2 of condition;\nvar v : signedint := 3;\nend monitor",
     "Monitor(q) NameText(q) LineMark(2) Var Ident(c) Condition LineMark(3) Var Ident(pc)"
     " PriorityCondition LineMark(4) Var Ident(ca) Array Subrange Integer(0:1) EndExpression"
     " Integer(0:2) EndExpression Condition LineMark(5) Var Ident(v) SignedInt InitialValue"
     " Integer(0:3) EndExpression LineMark(6) EndMonitor LineMark(6)"},
    {"var q : monitor initially begin end; end monitor",
     "Monitor(q) NameText(q) LineMark(1) Initially LineMark(1) Begin LineMark(1) End"
     " LineMark(1) EndMonitor LineMark(1)"},
    {"var e : external module\nprocedure f(var a : universal) = external;\n"
     "function g returns r : signedint = external;\nvar k : collection of char;\nend module",
     "External Module(e) NameText(e) LineMark(2) Procedure Ident(f) NameText(f) Parameters"
     " Var Ident(a) Universal EndParameters LineMark(2) External LineMark(3) Function Ident(g)"
     " NameText(g) Returns Ident(r) SignedInt LineMark(3) External LineMark(4) Collection Ident(k)"
     " CharType LineMark(5) EndModule LineMark(5)"},
    {"var e : external monitor end monitor; var k : collection of t",
     "External Monitor(e) NameText(e) LineMark(1) EndMonitor LineMark(1) Collection Ident(k)"
     " Ident(t) LineMark(1)"},
    {"pervasive const k := 1; pervasive type pt = char; converter cv(signedint) returns x;"
     " type tm = module end tm",
     "Pervasive Const Ident(k) Integer(0:1) EndExpression LineMark(1) Pervasive Type Ident(pt)"
     " CharType LineMark(1) Converter Ident(cv) SignedInt Returns Ident(x) LineMark(1)"
     " Module(tm) NameText(tm) LineMark(1) EndModule LineMark(1)"},
    {"function f(x : signedint) returns r : ^t = begin r := x end f; procedure e = external",
     "Function Ident(f) NameText(f) Parameters Ident(x) SignedInt EndParameters Returns Ident(r)"
     " Pointer Ident(t) LineMark(1) Begin LineMark(1) Ident(r) Assign Ident(x) EndExpression"
     " LineMark(1) End EndName Ident(f) LineMark(1) Procedure Ident(e) NameText(e) LineMark(1)"
     " External LineMark(1)"},
    {"procedure p(var a : array 1 .. parameter of char, b : packed array char of signedint) = "
     "begin\n"
     "bind (register var r to a(1), s to b);\nregister var t : signedint;\n"
     "var u (at 100) : storageunit;\nend p",
     "Procedure Ident(p) NameText(p) Parameters Var Ident(a) Array Subrange Integer(0:1)"
     " EndExpression ParameterBound CharType Ident(b) Packed Array CharType SignedInt"
     " EndParameters LineMark(1) Begin LineMark(2) Bind Register Var Ident(r) BindTo Ident(a)"
     " Subscript Integer(0:1) EndExpression EndSubscript Ident(s) BindTo Ident(b) EndBind"
     " LineMark(3) Register Var Ident(t) SignedInt LineMark(4) Var Ident(u) At Integer(0:100)"
     " EndExpression StorageUnit LineMark(5) End EndName Ident(p) LineMark(5)"},
    {"procedure p = imports (g) begin checked; bind v to w.x; type t = char; const c := 1;"
     " converter k(char) returns storageunit; var c2 : collection of t; assert(1); end p",
     "Procedure Ident(p) NameText(p) LineMark(1) Imports Ident(g) EndImports LineMark(1) Begin"
     " LineMark(1) Checked LineMark(1) Bind Ident(v) BindTo Ident(w) Field Ident(x) EndBind"
     " LineMark(1) Type Ident(t) CharType LineMark(1) Const Ident(c) Integer(0:1) EndExpression"
     " LineMark(1) Converter Ident(k) CharType Returns StorageUnit LineMark(1) Collection"
     " Ident(c2) Ident(t) LineMark(1) Assert Integer(0:1) EndExpression LineMark(1) End EndName"
     " Ident(p) LineMark(1)"},
    // every alternative of the monitor and external declaration lists
    {"var q : monitor\n"
     "  imports (var g);\n"
     "  exports (enter);\n"
     "  checked;\n"
     "  const k := 3;\n"
     "  type t = array char of boolean;\n"
     "  var c : collection of t;\n"
     "  var r (at 16#16) : storageunit := 0;\n"
     "  pervasive type pt = ^t;\n"
     "  converter cv(char) returns signedint;\n"
     "  assert(k > 0);\n"
     "  procedure enter = begin pervasive const z := 1; assert; wait(c2, 3) end enter;\n"
     "  function f returns r : set of char = begin return(r) end f;\n"
     "  initially begin signal(c2); busy(k) end;\n"
     "end monitor;\n"
     "var e : external monitor\n"
     "  imports (x);\n"
     "  const a := 1;\n"
     "  type b = c;\n"
     "  pervasive const d := 2;\n"
     "  var w : collection of b;\n"
     "  converter cv2(b) returns b;\n"
     "  procedure p(u : universal, v : packed array 1 .. parameter of t) = external;\n"
     "  ;\n"
     "end monitor\n",
     "Monitor(q) NameText(q) LineMark(2) Imports Var Ident(g) EndImports LineMark(3)"
     " Exports Ident(enter) EndExports LineMark(4) Checked LineMark(5) Const Ident(k)"
     " Integer(0:3) EndExpression LineMark(6) Type Ident(t) Array CharType Boolean LineMark(7)"
     " Collection Ident(c) Ident(t) LineMark(8) Var Ident(r) At Integer(0:22) EndExpression"
     " StorageUnit InitialValue Integer(0:0) EndExpression LineMark(9) Pervasive Type"
     " Ident(pt) Pointer Ident(t) LineMark(10) Converter Ident(cv) CharType Returns SignedInt"
     " LineMark(11) Assert Ident(k) RelationLeft Integer(0:0) Greater EndExpression"
     " LineMark(12) Procedure Ident(enter) NameText(enter) LineMark(12) Begin LineMark(12)"
     " Pervasive Const Ident(z) Integer(0:1) EndExpression LineMark(12) LineMark(12) Wait"
     " Ident(c2) WaitPriority Integer(0:3) EndExpression LineMark(12) End EndName Ident(enter)"
     " LineMark(13) Function Ident(f) NameText(f) Returns Ident(r) Set CharType LineMark(13)"
     " Begin LineMark(13) Return ReturnValue Ident(r) EndExpression LineMark(13) End EndName"
     " Ident(f) LineMark(14) Initially LineMark(14) Begin LineMark(14) Signal Ident(c2)"
     " LineMark(14) Busy Ident(k) EndExpression LineMark(14) End LineMark(15) EndMonitor"
     " LineMark(16) External Monitor(e) NameText(e) LineMark(17) Imports Ident(x)"
     " EndImports LineMark(18) Const Ident(a) Integer(0:1) EndExpression LineMark(19) Type"
     " Ident(b) Ident(c) LineMark(20) Pervasive Const Ident(d) Integer(0:2) EndExpression"
     " LineMark(21) Collection Ident(w) Ident(b) LineMark(22) Converter Ident(cv2) Ident(b)"
     " Returns Ident(b) LineMark(23) Procedure Ident(p) NameText(p) Parameters Ident(u)"
     " Universal Ident(v) Packed Array Subrange Integer(0:1) EndExpression ParameterBound"
     " Ident(t) EndParameters LineMark(23) External LineMark(24) LineMark(25) EndMonitor"
     " LineMark(26)"},
    // each mark gives the line on which the following construct begins
    {"procedure p = begin\nx := 1;\ny := 2\nend p",
     "Procedure Ident(p) NameText(p) LineMark(1) Begin LineMark(2) Ident(x) Assign Integer(0:1)"
     " EndExpression LineMark(3) Ident(y) Assign Integer(0:2) EndExpression LineMark(4) End"
     " EndName Ident(p) LineMark(4)"},
    // A lone ";" is an empty declaration; the ";" after it is the one the list reads.
    {";;", "LineMark(1)"},
    {"; ; ; const c := 1",
     "LineMark(1) LineMark(1) Const Ident(c) Integer(0:1) EndExpression"
     " LineMark(1)"},
};

// Statements inside "procedure p = begin ... end p" on one line: the dump between the head
// "... Begin LineMark(1) " and the tail " End EndName Ident(p) LineMark(1) EndProgram".
const StreamCase statementCases[] = {
    {"x := a + b * c",
     "Ident(x) Assign Ident(a) Ident(b) Ident(c) Multiply Add EndExpression LineMark(1)"},
    {"x := a - b - c",
     "Ident(x) Assign Ident(a) Ident(b) Subtract Ident(c) Subtract EndExpression LineMark(1)"},
    {"x := p and q or r",
     "Ident(x) Assign Ident(p) AndLeft Ident(q) And OrLeft Ident(r) Or EndExpression LineMark(1)"},
    {"x := p -> q or r",
     "Ident(x) Assign Ident(p) ImpliesLeft Ident(q) OrLeft Ident(r) Or Implies EndExpression"
     " LineMark(1)"},
    {"x := not a = b",
     "Ident(x) Assign Ident(a) RelationLeft Ident(b) Equal Not EndExpression LineMark(1)"},
    {"x := y not in s",
     "Ident(x) Assign Ident(y) RelationLeft Ident(s) NotIn EndExpression LineMark(1)"},
    {"x := a < b; x := a <= b; x := a > b; x := a >= b; x := a not = b; x := a in b",
     "Ident(x) Assign Ident(a) RelationLeft Ident(b) Less EndExpression LineMark(1)"
     " Ident(x) Assign Ident(a) RelationLeft Ident(b) LessEqual EndExpression LineMark(1)"
     " Ident(x) Assign Ident(a) RelationLeft Ident(b) Greater EndExpression LineMark(1)"
     " Ident(x) Assign Ident(a) RelationLeft Ident(b) GreaterEqual EndExpression LineMark(1)"
     " Ident(x) Assign Ident(a) RelationLeft Ident(b) NotEqual EndExpression LineMark(1)"
     " Ident(x) Assign Ident(a) RelationLeft Ident(b) In EndExpression LineMark(1)"},
    {"x := a + 1 = b * 2 and c",
     "Ident(x) Assign Ident(a) Integer(0:1) Add RelationLeft Ident(b) Integer(0:2) Multiply Equal"
     " AndLeft Ident(c) And EndExpression LineMark(1)"},
    {"x := -a * 2 div 3 mod 4",
     "Ident(x) Assign Ident(a) Negate Integer(0:2) Multiply Integer(0:3) Div Integer(0:4) Mod"
     " EndExpression LineMark(1)"},
    {"f((a), (b + 1) * 2)",
     "Ident(f) Subscript Paren Ident(a) EndParen EndExpression Paren Ident(b) Integer(0:1) Add"
     " EndParen Integer(0:2) Multiply EndExpression EndSubscript LineMark(1)"},
    {"p", "Ident(p) LineMark(1)"},
    {"p()", "Ident(p) Subscript EndSubscript LineMark(1)"},
    {"p(all)", "Ident(p) Subscript All EndExpression EndSubscript LineMark(1)"},
    {"c.new(x)", "New(c) Ident(x) LineMark(1)"},
    {"c.free(x.y)", "Free Ident(c) Ident(x) Field Ident(y) LineMark(1)"},
    {"r.f(1).g := r.size",
     "Ident(r) Field Ident(f) Subscript Integer(0:1) EndExpression EndSubscript Field Ident(g)"
     " Assign Ident(r) SizeAttr EndExpression LineMark(1)"},
    {"x := a.address; x := b.c.nil",
     "Ident(x) Assign Ident(a) AddressAttr EndExpression LineMark(1) Ident(x) Assign Ident(b)"
     " Field Ident(c) NilAttr EndExpression LineMark(1)"},
    {"exit when done", "Exit ExitWhen Ident(done) EndExpression LineMark(1)"},
    {"exit", "Exit LineMark(1)"},
    {"assert", "LineMark(1)"},
    {"assert(a)", "Assert Ident(a) EndExpression LineMark(1)"},
    {"return; return(1)",
     "Return LineMark(1) Return ReturnValue Integer(0:1) EndExpression LineMark(1)"},
    {"if a then x := 1 end if",
     "If Ident(a) EndExpression LineMark(1) Ident(x) Assign"
     " Integer(0:1) EndExpression LineMark(1) EndIf LineMark(1)"},
    {"if a then x := 1 elseif b then x := 2 elseif c then else x := 3 end if",
     "If Ident(a) EndExpression LineMark(1) Ident(x) Assign Integer(0:1) EndExpression LineMark(1)"
     " ElseIf Ident(b) EndExpression LineMark(1) Ident(x) Assign Integer(0:2) EndExpression"
     " LineMark(1) ElseIf Ident(c) EndExpression LineMark(1) Else LineMark(1) Ident(x) Assign"
     " Integer(0:3) EndExpression LineMark(1) EndIf LineMark(1)"},
    {"loop exit end loop", "Loop LineMark(1) Exit LineMark(1) EndLoop LineMark(1)"},
    {"case k of 1, 2 => x := 1 end 1; otherwise => x := 0 end case",
     "Case Ident(k) EndExpression LineMark(1) CaseLabels Integer(0:1) EndExpression Integer(0:2)"
     " EndExpression CaseArrow LineMark(1) Ident(x) Assign Integer(0:1) EndExpression LineMark(1)"
     " EndAlternative Integer(0:1) EndExpression LineMark(1) Otherwise LineMark(1) Ident(x)"
     " Assign Integer(0:0) EndExpression LineMark(1) EndCase LineMark(1)"},
    {"case k of 1 => end 1; $a => end $a; end case",
     "Case Ident(k) EndExpression LineMark(1) CaseLabels Integer(0:1) EndExpression CaseArrow"
     " LineMark(1) EndAlternative Integer(0:1) EndExpression LineMark(1) CaseLabels CharLit(a)"
     " EndExpression CaseArrow LineMark(1) EndAlternative CharLit(a) EndExpression LineMark(1)"
     " EndCase LineMark(1)"},
    {"begin var y : char; y := $$N end",
     "Begin LineMark(1) Var Ident(y) CharType LineMark(1) Ident(y) Assign CharLit(#10)"
     " EndExpression LineMark(1) End LineMark(1)"},
    {"wait(c, 2); wait(d); signal(c); busy(3)",
     "Wait Ident(c) WaitPriority Integer(0:2) EndExpression LineMark(1) Wait Ident(d) LineMark(1)"
     " Signal Ident(c) LineMark(1) Busy Integer(0:3) EndExpression LineMark(1)"},
    {"x := chr(ord(c) + 1); x := char.ord(c); x := char.size; x := long(1); x := empty(q)",
     "Ident(x) Assign Ident(c) Ord Integer(0:1) Add Chr EndExpression LineMark(1)"
     " Ident(x) Assign Ident(c) Ord EndExpression LineMark(1)"
     " Ident(x) Assign CharType SizeAttr EndExpression LineMark(1)"
     " Ident(x) Assign Integer(0:1) Long EndExpression LineMark(1)"
     " Ident(x) Assign Ident(q) Empty EndExpression LineMark(1)"},
    {"x := signedint.size + unsignedint.size + longint.size + shortint.size + boolean.size"
     " + storageunit.size + addresstype.size",
     "Ident(x) Assign SignedInt SizeAttr UnsignedInt SizeAttr Add LongInt SizeAttr Add ShortInt"
     " SizeAttr Add Boolean SizeAttr Add StorageUnit SizeAttr Add AddressType SizeAttr Add"
     " EndExpression LineMark(1)"},
    {"x := true; x := false; x := 'a b'; x := 65535; x := 65536; x := 0FF#16",
     "Ident(x) Assign True EndExpression LineMark(1) Ident(x) Assign False EndExpression"
     " LineMark(1) Ident(x) Assign String(a b) EndExpression LineMark(1) Ident(x) Assign"
     " Integer(1:65535) EndExpression LineMark(1) Ident(x) Assign Integer(2:65536) EndExpression"
     " LineMark(1) Ident(x) Assign Integer(0:255) EndExpression LineMark(1)"},
    // Two spellings of one identifier share a slot, named by the first spelling.
    {"Count := count", "Ident(Count) Assign Ident(Count) EndExpression LineMark(1)"},
    // a declaration list ends at "begin" without a ";" and without a diagnostic
    {"var y : char begin end",
     "Var Ident(y) CharType LineMark(1) Begin LineMark(1) End LineMark(1)"},
    // Missing semicolons are not reported; empty statements write their marks.
    {"x := 1 y := 2;;",
     "Ident(x) Assign Integer(0:1) EndExpression LineMark(1) Ident(y) Assign"
     " Integer(0:2) EndExpression LineMark(1) LineMark(1)"},
};

// The line mark belongs to the head because it is written even for an empty source. A source that
// starts with line ends gets a higher number here, so such a case cannot use this head.
const std::string topHead = "FileMark(a.hv) LineMark(1)";
const std::string topTail = "EndProgram";
const std::string statementHead =
    "FileMark(a.hv) LineMark(1) Procedure Ident(p) NameText(p) LineMark(1) Begin LineMark(1)";
// Must stay in step with the " end p" that the Statements test appends: the closing name gives
// EndName Ident(p), and leaving it out of the wrapper would take both from the dump.
const std::string statementTail = "End EndName Ident(p) LineMark(1) EndProgram";

// Runs one source and compares the whole dump. Each call has its own Workspace, so a run that
// writes nothing cannot be judged by the token file of an earlier case. The checks are EXPECTs, so
// one failing row still reports its dump and the rows after it still run.
void checkStream(const std::string& source, const std::string& expected) {
    Workspace w;
    RunResult r = w.runSource(source);
    // The program's output is added to the message because a nonzero status is best explained by
    // the diagnostics printed with it.
    EXPECT_EQ(r.status, 0) << source << "\n" << r.out;
    // Standard output must be empty as well, so a diagnostic fails the case even if the stream and
    // the status are as expected.
    EXPECT_EQ(r.out, "") << source;
    EXPECT_EQ(r.dump, expected) << source;
}

TEST(ParserStream, TopLevelDeclarations) {
    for (const StreamCase& c : topLevelCases)
        checkStream(c.source, topHead + " " + c.expected + " " + topTail);
}

TEST(ParserStream, Statements) {
    // The spaces around the source keep its first and last words apart from "begin" and "end". The
    // row "exit" is run as "procedure p = begin exit end p", and its Exit LineMark(1) lands
    // between the head's last mark and the tail's End.
    for (const StreamCase& c : statementCases)
        checkStream(std::string("procedure p = begin ") + c.source + " end p",
                    statementHead + " " + c.expected + " " + statementTail);
}

// This has its own test because an empty `expected` in topLevelCases would leave two spaces
// between head and tail, which the exact comparison would reject.
TEST(ParserStream, EmptySource) {
    Workspace w;
    RunResult r = w.runSource("");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // One mark only: with no declaration there is nothing to add a second one, whereas the row
    // ";;" in topLevelCases has two.
    EXPECT_EQ(r.dump, "FileMark(a.hv) LineMark(1) EndProgram");
}

// Checks the raw bytes that the dumps hide: the width and byte order of each operand. The start of
// the stream and its last seven bytes are compared separately; between them lie just the two bytes
// of the slot of z.
TEST(ParserStream, ByteLayoutOfOperands) {
    // slot word, text, integer kinds 0 and 2, character byte, line word, all low byte first
    Workspace w;
    RunResult r = w.runSource("\n\nconst k := 70000; const z := $$E");
    // Stops here if no stream was written, since the checks below would only repeat that failure.
    ASSERT_TRUE(r.hasTokens);
    std::size_t kSlot = 0;
    // The position of a line in the identifier file is the slot, so the place of "k" is looked up
    // rather than worked out from the hash.
    for (std::size_t i = 0; i < r.identifiers.size(); ++i)
        if (r.identifiers[i] == "k") kSlot = i;
    // 0 doubles as "not found", which works only while k does not live in slot 0; a name used here
    // instead of k must keep to that.
    ASSERT_NE(kSlot, 0u);
    // The lengths are passed explicitly because the literals contain zero bytes, at which a plain
    // C string would end: the first is 2 + 4 + 3 = 9 bytes. "\x04" and "a.hv" are separate
    // literals because the a would otherwise be read as another hex digit of the escape. In the
    // value of k the high word comes first, each word low byte first: 70000 = 1 * 65536 + 4464
    // gives 01 00 70 11.
    const std::string expected =
        std::string(
            "\xC8\x04"
            "a.hv"
            "\xC9\x03\x00",
            9) +
        std::string("\x28\x00", 2) + char(kSlot & 0xFF) + char(kSlot >> 8) +
        std::string("\x02\x02\x01\x00\x70\x11\x33", 7) +  // 70000 = 0x0001'1170
        std::string("\xC9\x03\x00\x28\x00", 5);
    // Guards the substr calls: on a stream shorter than seven bytes, size() - 7 would wrap round
    // and substr would throw instead of reporting a failed check.
    ASSERT_GE(r.tokens.size(), expected.size());
    EXPECT_EQ(r.tokens.substr(0, expected.size()), expected);
    // CharLit of NUL, EndExpression, LineMark(3), EndProgram
    EXPECT_EQ(r.tokens.substr(r.tokens.size() - 7), std::string("\x03\x00\x33\xC9\x03\x00\xCA", 7));
}

// The bytes of module and monitor headings and of forward types, exactly. A module or monitor
// heading writes the name's slot straight after OutModule or OutMonitor (no OutIdent), then
// OutNameText with the name; a type declaration writes OutType, OutIdent and the slot.
// Expected: hex bytes, "{name}" for the two bytes of that identifier's slot, "'text'" for the
// bytes of a text.
struct ByteCase {
    const char* source;
    const char* bytes;  // after FileMark(a.hv) LineMark(1), up to the end of the stream
};

// The external rows have the same heading bytes with 44 in front. The last row spreads over three
// lines, so its marks run 0200, 0300, 0300: the type, the end of the module, and the end of the
// program.
const ByteCase headingCases[] = {
    {"var m : module end m", "62 {m} 01 01 'm' C9 0100 3A C9 0100 CA"},
    {"var e : external module end module", "44 62 {e} 01 01 'e' C9 0100 3A C9 0100 CA"},
    {"var q : monitor end monitor", "63 {q} 01 01 'q' C9 0100 3B C9 0100 CA"},
    {"var x : external monitor end monitor", "44 63 {x} 01 01 'x' C9 0100 3B C9 0100 CA"},
    {"type t = forward", "8D 00 {t} 47 C9 0100 CA"},
    {"var m : module\ntype t = forward\nend m",
     "62 {m} 01 01 'm' C9 0200 8D 00 {t} 47 C9 0300 3A C9 0300 CA"},
};

// FileMark(a.hv) LineMark(1): how the stream of a source on line 1 begins.
const std::string firstLineHead(
    "\xC8\x04"
    "a.hv"
    "\xC9\x01\x00",
    9);

// Turns a pattern into bytes in one pass from left to right, each branch moving i past what it
// consumed. If m had slot 961 (hex 03C1), "62 {m} 01 01 'm'" would become 62 C1 03 01 01 6D. The
// slots come from `ids`, the lines of the identifier file, so the tables need not know where the
// hash puts a name.
std::string expectedBytes(const std::string& pattern, const std::vector<std::string>& ids) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // Spaces are for the reader only. "0100" and "01 00" give the same two bytes.
        if (c == ' ') {
            ++i;
        } else if (c == '{' || c == '\'') {
            // Every opening brace or quote needs its closing one: with find returning npos, end +
            // 1 would be 0 and the scan would start over without end. A quoted text therefore
            // cannot contain a quote. For "{m}" at position 3, end is 5 and the name is the one
            // character between.
            const std::size_t end = pattern.find(c == '{' ? '}' : '\'', i + 1);
            const std::string name = pattern.substr(i + 1, end - i - 1);
            i = end + 1;
            // A text is copied as it is, with no length added, and skips the slot lookup below.
            if (c == '\'') {
                out += name;
                continue;
            }
            // The match is on the exact spelling, and the table keeps the spelling of the first
            // occurrence, so a pattern must use that one. A name that is absent gives ids.size(),
            // which for the 1201 lines of a full file is one past the last slot, 1200, and so
            // matches no real slot.
            const auto at = std::find(ids.begin(), ids.end(), name);
            const std::size_t slot = static_cast<std::size_t>(at - ids.begin());
            // Slot words go low byte first, like the line words: slot 393 (hex 0189) is written 89
            // 01.
            out += static_cast<char>(slot & 0xFF);
            out += static_cast<char>(slot >> 8);
        } else {
            // Takes exactly two hex digits per byte, so small values need their leading zero. Text
            // that is not hex makes stoi throw, which ends the test as a failure. Values above 7F,
            // such as C9, keep their bit pattern in the cast to char.
            out += static_cast<char>(std::stoi(pattern.substr(i, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

// The full stream is compared, so an extra or a missing byte anywhere fails the row, also one that
// the dump would not show.
TEST(ParserStream, HeadingBytesExactly) {
    for (const ByteCase& c : headingCases) {
        Workspace w;
        RunResult r = w.runSource(c.source);
        EXPECT_EQ(r.status, 0) << c.source << "\n" << r.out;
        // The pattern is expanded only after the run, with the identifier file of that same run,
        // because the slots are known only then. The dump in the message gives the readable form
        // of bytes that differ.
        EXPECT_EQ(r.tokens, firstLineHead + expectedBytes(c.bytes, r.identifiers))
            << c.source << "\n"
            << r.dump;
    }
}

// The bytes of a choice of rules, exactly: operands, their order and the line marks. A row
// marked as a statement stands inside "procedure p = begin ... end p" on one line, and its
// bytes are those between the procedure's Begin mark and its End.
struct RuleBytesCase {
    // Chooses the wrapper for both halves of the row: when true, source and bytes are each only
    // the middle part and the test adds the procedure around them; when false, bytes must reach to
    // the final CA.
    bool statement;
    const char* source;
    const char* bytes;  // as in headingCases
};

// Several sources also appear in the dump tables above, where the names of these bytes can be read
// off. For "x := a + b * c" the dump ends in Multiply Add EndExpression LineMark(1), here 64 14 33
// C9 0100. In "type s = -5 .. n" the literal 5 is 02 00 0500: the token, kind 0 and the value
// word, followed by 60 for Negate. A change to a rule therefore has to be made in both places.
const RuleBytesCase ruleBytesCases[] = {
    // a collection's new: the slot straight after OutNew; free writes OutIdent and the slot
    {true, "c.new(x)", "65 {c} 00 {x} C9 0100"},
    {true, "c.new(x.f)", "65 {c} 00 {x} 46 00 {f} C9 0100"},
    {true, "c.free(x)", "48 00 {c} 00 {x} C9 0100"},
    {false, "const c := 5", "28 00 {c} 02 00 0500 33 C9 0100 CA"},
    {false, "type s = -5 .. n", "8D 00 {s} 88 02 00 0500 60 33 00 {n} 33 C9 0100 CA"},
    {false, "type d = x.y .. 5", "8D 00 {d} 88 00 {x} 46 00 {y} 33 02 00 0500 33 C9 0100 CA"},
    {false, "type p = ^t", "8D 00 {p} 73 00 {t} C9 0100 CA"},
    {false, "type r = record\nvar a : char\nend record",
     "8D 00 {r} 78 C9 0200 91 00 {a} 23 C9 0300 3E C9 0300 CA"},
    {false, "function f returns r : char = external",
     "49 00 {f} 01 01 'f' 7B 00 {r} 23 C9 0100 44 C9 0100 CA"},
    {false, "procedure p = imports (var g) begin end p",
     "76 00 {p} 01 01 'p' C9 0100 4E 91 00 {g} 36 C9 0100 1D C9 0100 2F 34 00 {p} C9 0100 CA"},
    {true, "x := a + b * c", "00 {x} 1B 00 {a} 00 {b} 00 {c} 64 14 33 C9 0100"},
    {true, "x := not a = b", "00 {x} 1B 00 {a} 52 00 {b} 41 67 33 C9 0100"},
    {true, "r.f := 'ab'", "00 {r} 46 00 {f} 1B 04 02 'ab' 33 C9 0100"},
    {true, "exit when $a", "42 93 03 61 33 C9 0100"},
};

// Works like HeadingBytesExactly, with the extra step of wrapping statement rows in source and
// pattern alike before the run and the comparison.
TEST(ParserStream, RuleBytesExactly) {
    for (const RuleBytesCase& c : ruleBytesCases) {
        // "exit when $a" becomes "procedure p = begin exit when $a end p"; the spaces keep the
        // words apart.
        const std::string source =
            c.statement ? std::string("procedure p = begin ") + c.source + " end p" : c.source;
        // The byte form of statementHead and statementTail, without the file mark and first line
        // mark that firstLineHead supplies. It is still a pattern: {p} is resolved together with
        // the row's own names. Unlike a module heading, the procedure has 00 before its slot, at
        // the start and again after 34.
        const std::string bytes = c.statement
                                      ? std::string("76 00 {p} 01 01 'p' C9 0100 1D C9 0100 ") +
                                            c.bytes + " 2F 34 00 {p} C9 0100 CA"
                                      : c.bytes;
        Workspace w;
        RunResult r = w.runSource(source);
        EXPECT_EQ(r.status, 0) << source << "\n" << r.out;
        // The wrapper and the row are expanded in one call, so a row that itself mentions {p} gets
        // the same slot as the procedure.
        EXPECT_EQ(r.tokens, firstLineHead + expectedBytes(bytes, r.identifiers)) << source << "\n"
                                                                                 << r.dump;
    }
}

// Checks that a construct from another file is preceded by that file's mark and that line numbers
// start again at 1 there, then resume in the including file.
TEST(ParserStream, IncludeFilesChangeTheFileMark) {
    Workspace w;
    w.write("b.hv", "const b := 2\n");
    // The directory inc is made by write(). This file has no final line end, unlike b.hv, so the
    // return to a.hv is tested for both endings.
    w.write("inc/c.hv", "const c := 3");
    w.write("a.hv", "const a := 1;\ninclude 'b.hv'\ninclude '%c.hv'\nconst d := 4");
    // run() is called directly because runSource() passes no options. The output names must stay
    // second and third, since run() reads back the files named there, so -I follows them.
    RunResult r = w.run({"a.hv", "a.tok", "a.ids", "-I", "inc/"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.dump,
              "FileMark(a.hv) LineMark(1) Const Ident(a) Integer(0:1) EndExpression"
              " FileMark(b.hv) LineMark(1) Const Ident(b) Integer(0:2) EndExpression"
              " FileMark(inc/c.hv) LineMark(1) Const Ident(c) Integer(0:3) EndExpression"
              " FileMark(a.hv) LineMark(4) Const Ident(d) Integer(0:4) EndExpression LineMark(4)"
              " EndProgram");
}

}  // namespace
}  // namespace lexgram::test
