// The checked program: what the semantic pass hands the code generator. A typed tree in which
// every name is resolved to its declaration, every expression node carries its type, implicit
// conversions are explicit nodes, manifest expressions are folded to literals and every statement
// keeps its source file and line (the last line mark before it).
//
// The tree is plain data held in one CheckedProgram: declarations, types, scopes, statements and
// expressions live in vectors and refer to each other by index (Id, `none` for no reference), so
// that the checked-program file (checkedfile.h) can write and read it field by field.
//
// Invariants the checker keeps:
// - scope 0 is the compilation unit (kind program); every other scope has a parent;
// - every Expr's `type` is a valid TypeId; type 0 is the error type (in a program without
//   errors only the type of a procedure call), types 1..10 are the standard types in the order
//   of StandardType;
// - a function's result declaration (Scope::result, kind result) is listed among its scope's
//   decls after the formals; it names the result only and is never the target of a name node;
// - a constant declaration with a manifest value has `value` pointing at a literal expression
//   (kind integerLiteral, booleanLiteral, charLiteral, stringLiteral or constList);
// - integer values are 32-bit signed quantities held in 64 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace semantic {

using Id = std::int32_t;
constexpr Id none = -1;

// The standard types, at these indexes of CheckedProgram::types.
enum class StandardType : Id {
    error = 0,
    signedint = 1,    // 16-bit two's complement
    unsignedint = 2,  // 0..65535
    shortint = 3,     // 8-bit signed
    longint = 4,      // 32-bit signed
    storageunit = 5,  // one byte, 0..255
    boolean = 6,
    charType = 7,
    integer = 8,      // the type of integer literals and integer arithmetic: 32-bit
    condition = 9,
    priorityCondition = 10,
};
constexpr int standardTypeCount = 11;

enum class TypeKind : std::uint8_t {
    error,
    integer,      // low..high, size bytes
    boolean,
    charType,
    subrange,     // of `base` (an integer type or char), low..high
    array,        // index type `index`, element type `element`, `packed`, `openBound`
    record,       // fields, `packed`
    set,          // of `base` (an integer subrange 0..15 at most)
    pointer,      // into the collection declaration `collection`; `element` its element type
    condition,
    priorityCondition,
};

struct Field {
    std::uint16_t slot = 0;  // the field name's identifier slot
    std::string name;
    Id type = none;
    std::int32_t offset = 0;  // in bytes from the record's start
};

struct Type {
    TypeKind kind = TypeKind::error;
    std::string name;          // the declared or standard name, empty for an anonymous type
    std::int64_t low = 0;      // integer, subrange, char (0..255), boolean (0..1)
    std::int64_t high = 0;
    Id base = none;            // subrange, set: the base type
    Id index = none;           // array: the index type
    Id element = none;         // array, pointer: the element type
    Id collection = none;      // pointer: the collection's declaration
    bool packed = false;       // array, record
    bool openBound = false;    // array: "1 .. parameter", of any length
    std::int32_t size = 0;     // in bytes (0 for an open array)
    std::vector<Field> fields; // record
};

enum class DeclKind : std::uint8_t {
    variable,
    constant,
    type,
    procedure,
    function,
    module,
    monitor,
    collection,
    process,
    result,      // the result name of a function
};

enum class Storage : std::uint8_t {
    notStored,  // constants, types, routines
    global,     // declared in the compilation unit
    module,     // a module's own variable or collection
    monitor,    // a monitor's own variable or condition
    local,      // in a routine, process, initially part or block statement
    valueParameter,
    varParameter,
};

struct Decl {
    DeclKind kind = DeclKind::variable;
    Storage storage = Storage::notStored;
    std::uint16_t slot = 0;
    std::string name;
    Id type = none;           // variables, parameters, constants, types, collections (element)
    Id scope = none;          // the scope that declares it
    Id value = none;          // constant: its value (folded literal or, non-manifest, the tree);
                              // variable: its initial value, or none
    Id unit = none;           // procedure, function, module, monitor, process: its own scope
    bool exported = false;
    bool pervasive = false;
    bool external = false;
    bool manifest = false;    // constant: value folded at compile time
    std::uint16_t file = 0;   // index into CheckedProgram::files
    std::uint16_t line = 0;
};

enum class ScopeKind : std::uint8_t {
    program,
    module,
    monitor,
    procedure,
    function,
    process,
    initially,
    block,      // a block statement with its own declarations
};

struct Import {
    Id decl = none;     // the imported declaration
    bool var = false;   // imported with "var"
};

struct Scope {
    ScopeKind kind = ScopeKind::program;
    Id decl = none;               // the declaration it belongs to (none: program, initially, block)
    Id parent = none;
    bool closed = false;          // sees only its own names, imports and pervasive names
    bool checked = true;          // run-time checks on ("checked" / "not checked")
    std::vector<Import> imports;
    std::vector<Id> exports;      // declarations
    std::vector<Id> decls;        // its own declarations, in order
    std::vector<Id> formals;      // procedure, function: the parameters, in order
    Id result = none;             // function: the result declaration
    Id initially = none;          // module, monitor: the initially part's scope
    std::vector<Id> processes;    // module: its processes' declarations
    Id memory = none;             // process: the memory requirement expression (folded)
    std::int64_t memoryBytes = 0; // process: the requirement, 0 when none was given
    std::vector<Id> body;         // statements
    std::uint16_t file = 0;
    std::uint16_t line = 0;
};

enum class StmtKind : std::uint8_t {
    assign,      // target := value
    call,        // value: a call expression
    ifStmt,      // arms: condition and body each; a last arm with condition none is the else
    loop,        // body
    exit,        // value: the "when" condition, or none
    caseStmt,    // value: the selector; arms: labels (folded) and body; otherwise: body
    returnStmt,  // value: the result, or none
    assert,      // value
    wait,        // target: the condition; value: the priority, or none
    signal,      // target: the condition
    busy,        // value
    newStmt,     // decl: the collection; target: the pointer variable
    freeStmt,    // decl: the collection; target: the pointer variable
    block,       // scope: the block's scope (its declarations and body)
};

struct Arm {
    Id condition = none;                // if: the condition
    std::vector<Id> labels;             // case: label expressions (folded literals)
    std::vector<std::int64_t> values;   // case: the labels' values
    std::vector<Id> body;
};

struct Stmt {
    StmtKind kind = StmtKind::call;
    Id target = none;
    Id value = none;
    Id decl = none;
    Id scope = none;
    std::vector<Arm> arms;
    bool hasOtherwise = false;
    std::vector<Id> body;     // loop; case: the otherwise part
    std::uint16_t file = 0;
    std::uint16_t line = 0;
};

enum class ExprKind : std::uint8_t {
    integerLiteral,  // value
    booleanLiteral,  // value 0 or 1
    charLiteral,     // value 0..255
    stringLiteral,   // text; type a packed array 1..n of char
    constList,       // args: the elements of an array or set constant
    nilPointer,      // the nil value of a collection's pointers (decl: the collection)
    name,            // decl: a variable, parameter, result or non-manifest constant
    field,           // left: a record; field: the index into its type's fields
    subscript,       // left: an array; args: one index
    element,         // decl: the collection; left: the pointer ("c(p)")
    call,            // decl: the procedure or function; args
    negate,          // left
    notOp,           // left
    binary,          // op, left, right
    convert,         // left converted to `type` (range-checked when `checked`)
    ord,             // left: a char
    chr,             // left: an integer
    longOp,          // left: an integer, made longint
    empty,           // left: a condition
};

enum class BinaryOp : std::uint8_t {
    add, subtract, multiply, div, mod,
    andOp, orOp, implies,
    equal, notEqual, less, lessEqual, greater, greaterEqual,
    in, notIn,
    setUnion, setDifference, setIntersection,
};

struct Expr {
    ExprKind kind = ExprKind::integerLiteral;
    Id type = 0;
    std::int64_t value = 0;
    std::string text;
    Id decl = none;
    Id left = none;
    Id right = none;
    std::int32_t field = 0;
    BinaryOp op = BinaryOp::add;
    bool checked = true;    // convert: a range check is made at run time
    std::vector<Id> args;
};

struct CheckedProgram {
    std::vector<std::string> files;  // source file names, as the line marks gave them
    std::vector<Type> types;
    std::vector<Decl> decls;
    std::vector<Scope> scopes;
    std::vector<Stmt> stmts;
    std::vector<Expr> exprs;
};

// Text dump of the whole program, one node a line, for tests and for reading.
std::string printChecked(const CheckedProgram& program);

}  // namespace semantic
