// The message table as the language's rules: for each message code the semantic pass can give,
// a small program that breaks that one rule, and the exact line the compiler's check writes for
// it (after faultmsg), on the exact line number. A further table holds the constructs that are
// not supported yet, each refused with a plain serious message on its line.
#include <gtest/gtest.h>

#include <string>

#include "tests/semantic/checkrun.h"

namespace semantic::test {
namespace {

// One rule of the language as a row: a program that breaks it and the text the check has to write.
// A row passes when its program gives that one line and nothing else, so the program must be
// correct in every other respect. A name from outside a module has to be imported, for example, or
// the message of row 31 would join the expected one; that is why the modules of rows 68, 91 and
// 126 import the set type s.
struct MessageCase {
    // Labels the row in failure output and is never compared with what the pass reports; the text
    // in `expected` decides. Some codes share their wording, such as 42 and 43, 85 and 86, 89 and
    // 90, 103 and 111. The program is what sets such rows apart: row 42 calls an entry procedure
    // and row 43 an entry function, and row 85 uses new where row 86 uses free.
    int code;
    const char* source;
    const char* expected;  // the one diagnostic line, without its line end
};

// clang-format off
const MessageCase messageCases[] = {
    {12,
     R"(var a : module
    exports (v);
    var v : signedint;
end a;
var m : module
    imports (a);
    initially
    begin
        a.v := 1;
    end;
end m;
)",
     R"(Line 9 of a.hv: Assignment target is readonly)"},
    {13,
     R"(var m : module
    initially
    begin
        case 1 of
            1 =>
                end 2;
        end case;
    end;
end m;
)",
     R"(Line 6 of a.hv: Case alternative end label does not match)"},
    {14,
     R"(var a : module
    var v : signedint;
    function f returns r : signedint =
        imports (var v);
    begin
        return (v);
    end f;
end a;
)",
     R"(Line 4 of a.hv: Function imports a symbol var)"},
    {15,
     R"(const c := 1;
var m : module
    imports (var c);
end m;
)",
     R"(Line 3 of a.hv: Constant, type, procedure, function or converter imported var)"},
    {17,
     R"(var m : module
    var c : collection of signedint;
    var n : module
        imports (c);
        initially
        begin
            var p : ^c;
            c.new(p);
        end;
    end n;
end m;
)",
     R"(Line 8 of a.hv: New or Free on readonly collection)"},
    {18,
     R"(var a : module
    exports (p);
    procedure p =
    begin
    end p;
end a;
var m : module
    imports (a);
    initially
    begin
        a.p;
    end;
end m;
)",
     R"(Line 11 of a.hv: Procedure of readonly module or monitor called)"},
    {19,
     R"(procedure q (var x : signedint) = external;
var m : module
    imports (q);
    procedure r (y : signedint) =
    begin
        q(y);
    end r;
end m;
)",
     R"(Line 6 of a.hv: Readonly actual parameter passed to var formal)"},
    {20,
     R"(var b : monitor
    var c : condition;
    procedure p =
        imports (c);
    begin
        signal(c);
    end p;
end monitor;
)",
     R"(Line 6 of a.hv: Signal or Wait on readonly condition)"},
    {21,
     R"(var a : module
    var v : signedint;
    var n : module
        imports (v);
        var k : module
            imports (var v);
        end k;
    end n;
end a;
)",
     R"(Line 6 of a.hv: Readonly variable, module, monitor, collection or condition imported var)"},
    {27,
     R"(procedure p =
begin
end q;
)",
     R"(Line 3 of a.hv: End identifier does not match)"},
    {28,
     R"(function f (var x : signedint) returns r : signedint = external;
)",
     R"(Line 1 of a.hv: Function has a var formal parameter)"},
    {31,
     R"(const c := 1;
var m : module
    initially
    begin
        var x : signedint := c;
    end;
end m;
)",
     R"(Line 5 of a.hv: Symbol "c" was not imported)"},
    {32,
     R"(var m : module
    exports (nothing);
end m;
)",
     R"(Line 2 of a.hv: Exported symbol "nothing" has not been declared)"},
    {33,
     R"(var a : module
    var v : signedint;
end a;
var m : module
    imports (a);
    initially
    begin
        var x : signedint := a.v;
    end;
end m;
)",
     R"(Line 8 of a.hv: Module or monitor component "v" was not exported)"},
    {35,
     R"(var m : module
    var r : record
        var f : signedint;
    end record;
    initially
    begin
        r.g := 1;
    end;
end m;
)",
     R"(Line 7 of a.hv: Record field "g" was not declared)"},
    {36,
     R"(var m : module
    initially
    begin
        y := 1;
    end;
end m;
)",
     R"(Line 4 of a.hv: Symbol "y" has not been declared)"},
    {37,
     R"(var m : module
    var x : storageunit;
    initially
    begin
        x := 300;
    end;
end m;
)",
     R"(Line 5 of a.hv: Assignment value out of range)"},
    {38,
     R"(var m : module
    function f returns r : signedint =
    begin
        return (1);
    end f;
    initially
    begin
        f;
    end;
end m;
)",
     R"(Line 8 of a.hv: Called symbol is not a procedure)"},
    {39,
     R"(var m : module
    var x : longint;
    initially
    begin
        case x of
            40000 =>
                end 40000;
        end case;
    end;
end m;
)",
     R"(Line 6 of a.hv: (Implementation restriction) Case label > 32767 or < -32768)"},
    {40,
     R"(const c : signedint := 40000;
)",
     R"(Line 1 of a.hv: Constant value out of range)"},
    {41,
     R"(const c := 1 div 0;
)",
     R"(Line 1 of a.hv: Division by zero is undefined)"},
    {42,
     R"(var b : monitor
    exports (p, q);
    procedure p =
    begin
    end p;
    procedure q =
    begin
        p;
    end q;
end monitor;
)",
     R"(Line 8 of a.hv: Entry procedure/function invoked inside monitor)"},
    {43,
     R"(var b : monitor
    exports (f, q);
    function f returns r : signedint =
    begin
        return (1);
    end f;
    procedure q =
    begin
        var x : signedint := f;
    end q;
end monitor;
)",
     R"(Line 9 of a.hv: Entry procedure/function invoked inside monitor)"},
    {44,
     R"(procedure p =
begin
    exit;
end p;
)",
     R"(Line 3 of a.hv: Exit not in a loop)"},
    {46,
     R"(var a : module
    exports (n);
    var n : module
    end n;
end a;
)",
     R"(Line 2 of a.hv: Module or monitor is exported)"},
    {47,
     R"(var a : module
    exports (w);
    process w
    begin
    end w;
end a;
)",
     R"(Line 2 of a.hv: Process is exported)"},
    {48,
     R"(procedure q (var x : signedint) = external;
const c := 1;
procedure r =
begin
    q(c);
end r;
)",
     R"(Line 5 of a.hv: Expression or manifest constant passed to a reference parameter)"},
    {51,
     R"(var m : module
    type t = forward;
    type t = forward;
    type t = signedint;
end m;
)",
     R"(Line 3 of a.hv: Forwarded forward type)"},
    {52,
     R"(var m : module
    type t = forward;
    var c : collection of t;
    var n : module
        imports (t);
    end n;
    type t = signedint;
end m;
)",
     R"(Line 5 of a.hv: Forward type imported)"},
    {53,
     R"(var m : module
    const c := 1;
    initially
    begin
        c := 2;
    end;
end m;
)",
     R"(Line 5 of a.hv: Assignment target is not a variable)"},
    {54,
     R"(var m : module
    initially
    begin
        case true of
            1 =>
                end 1;
        end case;
    end;
end m;
)",
     R"(Line 4 of a.hv: Case selector is not integer or Char)"},
    {55,
     R"(type b = boolean;
type t = array b of char;
)",
     R"(Line 2 of a.hv: Array or set index type is not integer or Char)"},
    {56,
     R"(type s = set of 1 .. 20;
)",
     R"(Line 1 of a.hv: Set lower bound not = 0 or (implementation restriction) upper bound > 15)"},
    {57,
     R"(const c := true;
type t = c .. c;
)",
     R"(Line 2 of a.hv: Subrange type is not integer or Char)"},
    {58,
     R"(var m : module
    var x : signedint;
    initially
    begin
        x(1) := 2;
    end;
end m;
)",
     R"(Line 5 of a.hv: Subscripted symbol is not an array, collection, procedure, function or converter)"},
    {59,
     R"(var m : module
    procedure p (x : signedint) =
    begin
    end p;
    initially
    begin
        p(all);
    end;
end m;
)",
     R"(Line 7 of a.hv: Illegal use of all)"},
    {60,
     R"(var m : module
    type t = forward;
    var v : t;
    type t = signedint;
end m;
)",
     R"(Line 3 of a.hv: Illegal use of forward type)"},
    {61,
     R"(const a : array 1 .. 2 of signedint := (1, $c);
)",
     R"(Line 1 of a.hv: Element of array constant is wrong type)"},
    {62,
     R"(var m : module
    var x : signedint;
    initially
    begin
        x := $c;
    end;
end m;
)",
     R"(Line 5 of a.hv: Assignment expression is wrong type)"},
    {63,
     R"(var m : module
    var x : signedint;
    initially
    begin
        var b : boolean := x = $c;
    end;
end m;
)",
     R"(Line 5 of a.hv: Comparison operand types do not match)"},
    {64,
     R"(const c : signedint := true;
)",
     R"(Line 1 of a.hv: Constant value is wrong type)"},
    {65,
     R"(var m : module
    var x : boolean := 1;
    initially
    begin
    end;
end m;
)",
     R"(Line 2 of a.hv: Initial value is wrong type)"},
    {66,
     R"(var m : module
    var x : signedint;
    initially
    begin
        case x of
            $a =>
                end $a;
        end case;
    end;
end m;
)",
     R"(Line 6 of a.hv: Case alternative label is wrong type)"},
    {67,
     R"(function f returns r : signedint =
begin
    return (true);
end f;
)",
     R"(Line 3 of a.hv: Result expression is wrong type)"},
    {68,
     R"(type s = set of 0 .. 7;
var m : module
    imports (s);
    initially
    begin
        var v : s := s($a);
    end;
end m;
)",
     R"(Line 6 of a.hv: Set element is wrong type)"},
    {69,
     R"(type t = 1 .. $z;
)",
     R"(Line 1 of a.hv: Subrange upper and lower bound have different types)"},
    {70,
     R"(var m : module
    var a : array 1 .. 3 of signedint;
    initially
    begin
        a($c) := 1;
    end;
end m;
)",
     R"(Line 5 of a.hv: Subscript is wrong type)"},
    {71,
     R"(procedure q (x : signedint) = external;
procedure r =
begin
    q(true);
end r;
)",
     R"(Line 4 of a.hv: Value parameter is wrong type)"},
    {72,
     R"(type t = array 1 .. 40000 of char;
)",
     R"(Line 1 of a.hv: (Implementation restriction) Array bound > 32767 or < -32768)"},
    {73,
     R"(var m : module
    var x : shortint := 200;
    initially
    begin
    end;
end m;
)",
     R"(Line 2 of a.hv: Initial value out of range)"},
    {76,
     R"(procedure q (x : signedint) = external;
procedure r =
begin
    q;
end r;
)",
     R"(Line 4 of a.hv: Missing actual parameters)"},
    {77,
     R"(var b : monitor
    exports (c);
    var c : collection of signedint;
end monitor;
)",
     R"(Line 2 of a.hv: Monitor exports a collection)"},
    {78,
     R"(var b : monitor
    exports (v);
    var v : signedint;
end monitor;
)",
     R"(Line 2 of a.hv: Monitor exports a variable)"},
    {79,
     R"(const c := 1;
type t = c;
)",
     R"(Line 2 of a.hv: Type name required)"},
    {80,
     R"(var m : module
    var x : signedint;
    initially
    begin
        x := x + true;
    end;
end m;
)",
     R"(Line 5 of a.hv: Operand of +, -, *, div or mod is not integer)"},
    {81,
     R"(const a : signedint := (1, 2);
)",
     R"(Line 1 of a.hv: Array constant type is not an array)"},
    {82,
     R"(var m : module
    initially
    begin
        if 1 then
        end if;
    end;
end m;
)",
     R"(Line 4 of a.hv: If or assert condition is not a Boolean expression)"},
    {83,
     R"(var m : module
    initially
    begin
        var b : boolean := not 1;
    end;
end m;
)",
     R"(Line 4 of a.hv: Operand of not, and, or or -> is not Boolean)"},
    {84,
     R"(const c := ord(1);
)",
     R"(Line 1 of a.hv: Actual parameter of Char.Ord is not Char)"},
    {85,
     R"(var m : module
    var x : signedint;
    initially
    begin
        x.new(x);
    end;
end m;
)",
     R"(Line 5 of a.hv: Collection symbol required)"},
    {86,
     R"(var m : module
    var x : signedint;
    initially
    begin
        x.free(x);
    end;
end m;
)",
     R"(Line 5 of a.hv: Collection symbol required)"},
    {87,
     R"(const c := 1;
type p = ^c;
)",
     R"(Line 2 of a.hv: Object of pointer is not a collection)"},
    {88,
     R"(var m : module
    var r : record
        var f : signedint;
    end record;
    initially
    begin
        var b : boolean := r = r;
    end;
end m;
)",
     R"(Line 7 of a.hv: Illegal comparison operand type)"},
    {89,
     R"(var m : module
    var x : signedint;
    initially
    begin
        var b : boolean := empty(x);
    end;
end m;
)",
     R"(Line 5 of a.hv: Actual parameter of signal, wait or empty is not a condition)"},
    {90,
     R"(var b : monitor
    var x : signedint;
    procedure p =
    begin
        signal(x);
    end p;
end monitor;
)",
     R"(Line 5 of a.hv: Actual parameter of signal, wait or empty is not a condition)"},
    {91,
     R"(type s = set of 0 .. 7;
var m : module
    imports (s);
    initially
    begin
        var b : boolean := $a in s();
    end;
end m;
)",
     R"(Line 6 of a.hv: First operand of in or not in is not integer)"},
    {92,
     R"(var m : module
    procedure p =
    begin
    end p;
    initially
    begin
        var x : signedint := p;
    end;
end m;
)",
     R"(Line 7 of a.hv: Illegal symbol reference)"},
    {94,
     R"(var m : module
    initially
    begin
        busy(true);
    end;
end m;
)",
     R"(Line 4 of a.hv: Actual parameter of busy is not an integer)"},
    {95,
     R"(const c := chr($a);
)",
     R"(Line 1 of a.hv: Actual parameter of Chr is not integer)"},
    {96,
     R"(const c := long($a);
)",
     R"(Line 1 of a.hv: Actual parameter of Long is not integer)"},
    {97,
     R"(var m : module
    process w ($a)
    begin
    end w;
end m;
)",
     R"(Line 2 of a.hv: Process memory requirement is not integer)"},
    {98,
     R"(var b : monitor
    var c : priority condition;
    procedure p =
    begin
        wait(c, true);
    end p;
end monitor;
)",
     R"(Line 5 of a.hv: Wait priority is not integer)"},
    {99,
     R"(type s = set of char;
)",
     R"(Line 1 of a.hv: Set base type is not integer)"},
    {100,
     R"(function f returns r : signedint = external;
const c : signedint := f;
)",
     R"(Line 2 of a.hv: Illegal context for non-manifest constant declaration)"},
    {101,
     R"(var m : module
    var x : signedint;
    type t = 1 .. x;
    initially
    begin
    end;
end m;
)",
     R"(Line 3 of a.hv: Manifest expression required)"},
    {102,
     R"(var m : module
    var x : signedint;
    initially
    begin
        const c := x;
    end;
end m;
)",
     R"(Line 5 of a.hv: Type required for non-manifest constant)"},
    {103,
     R"(var m : module
    var c : collection of signedint;
    var x : signedint;
    initially
    begin
        c.new(x);
    end;
end m;
)",
     R"(Line 6 of a.hv: Actual parameter of New or Free is not a pointer variable)"},
    {104,
     R"(var b : monitor
    var c : priority condition;
    procedure p =
    begin
        wait(c);
    end p;
end monitor;
)",
     R"(Line 5 of a.hv: Wait priority required)"},
    {105,
     R"(var m : module
    var x : signedint;
    initially
    begin
        x.f := 1;
    end;
end m;
)",
     R"(Line 5 of a.hv: Field selected symbol is not a record variable or constant)"},
    {107,
     R"(type r = record
    var f : signedint;
end record;
function f returns x : r = external;
)",
     R"(Line 4 of a.hv: Non-scalar result type)"},
    {108,
     R"(var m : module
    initially
    begin
        var b : boolean := 1 in 2;
    end;
end m;
)",
     R"(Line 4 of a.hv: Second operand of set operation is not a set)"},
    {111,
     R"(var m : module
    var c : collection of signedint;
    var x : signedint;
    initially
    begin
        c.free(x);
    end;
end m;
)",
     R"(Line 6 of a.hv: Actual parameter of New or Free is not a pointer variable)"},
    {112,
     R"(var m : module
    const c := 1;
    initially
    begin
        var x : signedint := c.size;
    end;
end m;
)",
     R"(Line 5 of a.hv: Object of .size standard component is not a variable or type)"},
    {113,
     R"(procedure q (var x : signedint) = external;
var m : module
    imports (q);
    var v : signedint;
    initially
    begin
        q(v + 1);
    end;
end m;
)",
     R"(Line 7 of a.hv: Actual parameter passed to var formal is not a variable)"},
    {114,
     R"(var b : monitor
    var c : condition;
    procedure p =
    begin
        wait(c, 1);
    end p;
end monitor;
)",
     R"(Line 5 of a.hv: Wait priority used with non-priority condition)"},
    {115,
     R"(var a : module
    process w
    begin
    end w;
    process v
        imports (w)
    begin
    end v;
end a;
)",
     R"(Line 6 of a.hv: Process imported)"},
    {116,
     R"(type t = 5 .. 1;
)",
     R"(Line 1 of a.hv: Subrange upper bound < lower)"},
    {117,
     R"(var m : module
    var c : collection of signedint;
    procedure p (x : ^c) =
    begin
        c.new(x);
    end p;
end m;
)",
     R"(Line 5 of a.hv: Actual parameter of New or Free is readonly or constant)"},
    {122,
     R"(function f returns r : storageunit =
begin
    return (300);
end f;
)",
     R"(Line 3 of a.hv: Result value out of range)"},
    {123,
     R"(procedure p =
begin
    return (1);
end p;
)",
     R"(Line 3 of a.hv: Procedure cannot return a value)"},
    {124,
     R"(procedure p (a : array 1 .. parameter of char) =
begin
    var n : signedint := a.size;
end p;
)",
     R"(Line 3 of a.hv: Object of .size standard component is varying size formal parameter)"},
    {125,
     R"(type s = set of 0 .. 7;
type t = set of 0 .. 3;
var m : module
    imports (s, t);
    initially
    begin
        var v : s := s() + t();
    end;
end m;
)",
     R"(Line 7 of a.hv: Set operand base types do not match)"},
    {126,
     R"(type s = set of 0 .. 7;
var m : module
    imports (s);
    initially
    begin
        var v : s := s(9);
    end;
end m;
)",
     R"(Line 6 of a.hv: Set element not in set range)"},
    {127,
     R"(var m : module
    var a : array 1 .. 3 of signedint;
    initially
    begin
        a(4) := 1;
    end;
end m;
)",
     R"(Line 5 of a.hv: Subscript out of range)"},
    {128,
     R"(var m : module
    var x : signedint;
    var x : char;
    initially
    begin
    end;
end m;
)",
     R"(Line 3 of a.hv: Symbol has been previously declared)"},
    {129,
     R"(procedure q (x : signedint, y : signedint) = external;
procedure r =
begin
    q(1);
end r;
)",
     R"(Line 4 of a.hv: Too few actual parameters)"},
    {130,
     R"(const a : array 1 .. 3 of signedint := (1, 2);
)",
     R"(Line 1 of a.hv: Too few array constant elements)"},
    {131,
     R"(procedure q (x : signedint) = external;
procedure r =
begin
    q(1, 2);
end r;
)",
     R"(Line 4 of a.hv: Too many actual parameters)"},
    {132,
     R"(const a : array 1 .. 2 of signedint := (1, 2, 3);
)",
     R"(Line 1 of a.hv: Too many array constant elements)"},
    {133,
     R"(var m : module
    var a : array 1 .. 3 of signedint;
    initially
    begin
        a(1, 2) := 1;
    end;
end m;
)",
     R"(Line 5 of a.hv: Improper multiple array subscript)"},
    {134,
     R"(var m : module
    type t = forward;
end m;
)",
     R"(Line 3 of a.hv: Forward type has not been resolved)"},
    {135,
     R"(procedure q (x : storageunit) = external;
procedure r =
begin
    q(256);
end r;
)",
     R"(Line 4 of a.hv: Actual parameter value out of range)"},
    {136,
     R"(function f returns r : signedint =
begin
    return;
end f;
)",
     R"(Line 3 of a.hv: Function return has no result value)"},
    {138,
     R"(var b : monitor
    var c : condition;
    initially
    begin
        signal(c);
    end;
end monitor;
)",
     R"(Line 5 of a.hv: Wait or signal used in initially)"},
    {139,
     R"(var m : module
    var c : collection of signedint;
    var d : collection of signedint;
    var p : ^c;
    initially
    begin
        d.new(p);
    end;
end m;
)",
     R"(Line 7 of a.hv: Collection and pointer object collection of New or Free do not match)"},
    {140,
     R"(var m : module
    var c : collection of signedint;
    initially
    begin
        c(1) := 2;
    end;
end m;
)",
     R"(Line 5 of a.hv: Collection pointer subscript is wrong type)"},
    {141,
     R"(procedure q (var x : signedint) = external;
var m : module
    imports (q);
    var v : char;
    initially
    begin
        q(v);
    end;
end m;
)",
     R"(Line 7 of a.hv: Reference actual parameter is wrong type)"},
};
// clang-format on

TEST(SemanticMessages, EachRuleGivesItsMessageOnItsLine) {
    // One space serves the whole table, so each program is checked in the place where the earlier
    // ones were. All rows expect errors, so no row is expected to leave a checked program behind
    // for a later one to find.
    const CheckSpace space;
    // Rows stand in ascending order of code for the reader; the loop does not depend on it. It
    // covers just the codes that have a row, so a new message needs a row of its own. Where a rule
    // has a limit, a value close beyond it makes a good row: row 135 passes 256 to a storageunit
    // formal, and row 127 uses subscript 4 on an array 1 .. 3.
    for (const MessageCase& c : messageCases) {
        // The messages come back worded, whereas the damage tests call the pass directly and see a
        // bare code such as #164 after the line number. The rows therefore hold both the choice of
        // message and its wording: a reworded message fails its row even if the pass has not
        // changed.
        const CheckRun run = space.check(c.source);
        // A program the front end refuses tells nothing about the semantic rules, so this is an
        // ASSERT: it leaves the test at once, and the rows after it are not run. The checks below
        // are EXPECTs, so one run can list several rows that differ. The messages are printed here
        // because they are the best hint at why the front end stopped.
        ASSERT_EQ(run.lexgramStatus, 0) << "code " << c.code << ": " << run.messages;
        // Equality with exactly one line end added, not a search, so a second message fails the
        // row just as a wrong line number does. The programs are built for this: rows 51, 52 and
        // 60 misuse a forward type and still end with `type t = signedint;`, because without it
        // the unresolved type of row 134 would be reported as well.
        EXPECT_EQ(run.messages, std::string(c.expected) + "\n") << "code " << c.code << ":\n" << c.source;
        // Status 1 also stands for damaged input and unusable files, as the damage tests show, so
        // it does not tell which kind of failure occurred. Only together with the message does it
        // show that this rule refused the program.
        EXPECT_EQ(run.status, 1) << "code " << c.code;
        // Message and status could both be right while an output was still written, so this is
        // checked separately. A checked program is the result of a run without errors; one left by
        // a refused program could be mistaken for that.
        EXPECT_FALSE(run.hasChecked) << "code " << c.code << ": a checked program was written";
    }
}

// A program using a construct the pass refuses for now, with the refusal it gives. There is no
// code field because these refusals are plain text outside the numbered messages, so a failing row
// is identified by printing its source.
struct DeferredCase {
    const char* source;
    // The whole diagnostic without its line end, as in MessageCase. A text split over two
    // literals, as in the row about a routine that imports its argument, is still one line.
    const char* expected;
};

const DeferredCase deferredCases[] = {
    {"procedure p =\nbegin\n    var x : signedint;\n    bind y to x;\nend p;\n",
     "Line 4 of a.hv: bind is not supported yet"},
    {"converter c (signedint) returns char;\n",
     "Line 1 of a.hv: A converter is not supported yet"},
    {"procedure p (x : universal) = external;\n",
     "Line 1 of a.hv: A universal formal is not supported yet"},
    {"procedure p =\nbegin\n    var x : signedint;\n    var y : signedint := x.address;\nend p;\n",
     "Line 4 of a.hv: .address is not supported yet"},
    {"procedure p =\nbegin\n    var x (at 100) : signedint;\nend p;\n",
     "Line 3 of a.hv: A variable at an address is not supported yet"},
    {"procedure p =\nbegin\n    register var x : signedint;\nend p;\n",
     "Line 3 of a.hv: A register variable is not supported yet"},
    {"type a = addresstype;\n",
     "Line 1 of a.hv: addresstype is not supported yet"},
    {"var x : external module\nend module;\n",
     "Line 1 of a.hv: An external module or monitor is not supported yet"},
    {"procedure q (var c : char) = external;\nprocedure p =\nbegin\n"
     "    var s : packed array 1 .. 2 of char;\n    q(s(1));\nend p;\n",
     "Line 5 of a.hv: Passing an element of a packed array or record by reference is not supported yet"},
    {"procedure p =\nbegin\n    var s : packed array 1 .. 2 of char;\n"
     "    var n : signedint := s(1).size;\nend p;\n",
     "Line 4 of a.hv: The .size of an element of a packed array or record is not supported yet"},
    // Until the overlap and transitive import analyses exist, what they would judge.
    {"procedure q (var x : signedint, var y : signedint) = external;\nprocedure p =\nbegin\n"
     "    var v : signedint;\n    q(v, v);\nend p;\n",
     "Line 5 of a.hv: Passing one variable to two var formals is not supported yet"},
    {"var m : module\n    var v : signedint;\n    procedure q (var x : signedint) =\n"
     "        imports (var v);\n    begin\n        v := x;\n    end q;\n    initially\n"
     "    begin\n        q(v);\n    end;\nend m;\n",
     "Line 10 of a.hv: Passing a variable to a var formal of a routine that imports it is not "
     "supported yet"},
    {"var m : module\n    var v : signedint;\n    procedure q =\n        imports (var v);\n"
     "    begin\n        v := 1;\n    end q;\n    procedure r =\n    begin\n        q;\n"
     "    end r;\n    function f returns x : signedint =\n    begin\n        r;\n"
     "        return (1);\n    end f;\nend m;\n",
     "Line 14 of a.hv: A function calling a routine that imports a symbol var is not supported yet"},
};

// Follows the same route as the test of the numbered messages: front end, pass, then exact
// comparison of the text. It shows that an unsupported construct is turned down by name on its own
// line, and is neither ignored nor taken for some other error.
TEST(SemanticMessages, DeferredConstructsAreRefusedOnTheirLine) {
    const CheckSpace space;
    for (const DeferredCase& c : deferredCases) {
        // Each row is a separate run with its own messages and status, so a refusal in one program
        // does not carry over to the next.
        const CheckRun run = space.check(c.source);
        // The front end has to accept these constructs, from `bind` to `register` and `universal`;
        // the refusal belongs to the semantic pass. If the front end turned one down, the
        // comparison below would be judging the wrong program, so the test ends here.
        ASSERT_EQ(run.lexgramStatus, 0) << run.messages;
        // The refusal must also be the only message. In the row with `var y : signedint :=
        // x.address`, the initial value has no usable type once .address is refused, and a further
        // complaint about a wrong type there would fail the row.
        EXPECT_EQ(run.messages, std::string(c.expected) + "\n") << c.source;
        // A refused construct counts as an error like a broken rule: the run ends with status 1,
        // so a caller that looks only at the status does not go on with the program.
        EXPECT_EQ(run.status, 1) << c.source;
    }
}

// A diagnostic names the file of the last line mark: an include file's own line.
TEST(SemanticMessages, AnIncludedFileIsNamedWithItsOwnLine) {
    const CheckSpace space;
    space.write("part", "const a := 1;\n\nconst b : storageunit := 256;\n");
    const CheckRun run = space.check("const x := 0;\ninclude 'part'\nconst y := 1 div 0;\n");
    // The messages come in the order in which the text is read, so the included file's error is
    // first. The first error does not end the pass: the division after the include is still
    // reported, unlike the nesting overflows of the damage tests, which abort processing.
    EXPECT_EQ(run.messages,
              "Line 3 of part: Constant value out of range\n"
              "Line 3 of a.hv: Division by zero is undefined\n");
    // One status covers the whole program, so an error inside an included file fails the run as
    // one in a.hv does.
    EXPECT_EQ(run.status, 1);
}

// Inside a function, and in what is nested in it, the scopes around the function are read-only.
TEST(SemanticMessages, WhatANestedRoutineOfAFunctionSeesIsReadOnly) {
    // The read-only rule depends on the function's boundary, not on the innermost block. The
    // assignments stand in a block nested in f: v belongs to module m outside the function, w to f
    // itself. A function cannot get round this by importing v var either, as row 14 shows.
    const CheckSpace space;
    const CheckRun run = space.check(
        "var m : module\n    var v : signedint;\n    function f returns r : signedint =\n"
        "    begin\n        var w : signedint;\n        begin\n            v := 1;\n"
        "            w := 2;\n        end;\n        return (w);\n    end f;\nend m;\n");
    EXPECT_EQ(run.messages, "Line 7 of a.hv: Assignment target is readonly\n");
}

// A procedure imported from the enclosing module, or reached in it, is called freely: only a
// read-only module's or monitor's procedures, reached as m.p, are refused [18].
TEST(SemanticMessages, ImportedProceduresAreCalled) {
    // The counterpart of row 18, where `a.p` is refused because module a was imported without var.
    // Here q is reached by its bare name in two ways: module n imports it, and function f sees it
    // in the enclosing module without an import. The plain import in n is the right form, since
    // row 15 refuses var on a procedure.
    const CheckSpace space;
    // The body of q is empty and it has no import clause. That matters for the call from f: if q
    // imported a variable var, the call would be refused as not supported yet, as in the last
    // deferred row, and this test could not show that the call itself is allowed.
    const CheckRun run = space.check(
        "var m : module\n    procedure q =\n    begin\n    end q;\n    var n : module\n"
        "        imports (q);\n        initially\n        begin\n            q;\n        end;\n"
        "    end n;\n    function f returns r : signedint =\n    begin\n        q;\n"
        "        return (1);\n    end f;\nend m;\n");
    EXPECT_EQ(run.messages, "");
    // This is the one program in these tests that is expected to be accepted. The status is
    // checked besides the empty text because a run that failed without printing anything would
    // pass the comparison above.
    EXPECT_EQ(run.status, 0);
}

// Errors cascade no further than their first report: a name that is not declared gives one
// message however it is used.
TEST(SemanticMessages, AnUndeclaredNameIsReportedOnce) {
    // What is held here is one message for each mention of the name, with nothing more from the
    // operations around it. A change that remembers undeclared names and stays silent at the
    // second mention would alter the expected text.
    const CheckSpace space;
    // The undeclared y is used as an operand of +, as the object of a field selection and, through
    // `y.f(2)`, as something subscripted or called, and the product then initialises a signedint.
    // On a declared symbol of the wrong kind, these uses lead to messages such as those of rows
    // 80, 105, 58 and 65. None of them may follow here, since the kind of y is unknown.
    const CheckRun run = space.check(
        "var m : module\n    initially\n    begin\n        var x : signedint := (y + 1) * y.f(2);\n"
        "    end;\nend m;\n");
    EXPECT_EQ(run.messages,
              "Line 4 of a.hv: Symbol \"y\" has not been declared\n"
              "Line 4 of a.hv: Symbol \"y\" has not been declared\n");
}

}  // namespace
}  // namespace semantic::test
