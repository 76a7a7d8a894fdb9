// The rules a checked program must keep for the code generator, checked in this order:
//   1. every kind, storage and operator is one of its enumeration; no list holds "no
//      reference"; the standard types stand at their indexes;
//   2. the scopes form one tree under scope 0 (the program), no deeper than maxNesting; every
//      scope but the program has exactly one owner (the declaration whose unit it is, the
//      module whose initially part it is, the block statement that opens it) of the matching
//      kind, and the owner's scope is its parent;
//   3. types: bounds in 32 bits with low <= high, subranges and array indexes over an ordinal
//      type, no type that contains itself, none nested deeper than maxNesting; an open array
//      ("1 .. parameter") is only the type of a formal;
//   4. declarations: each listed in the scope it names, at most once; stored ones typed; formals
//      are parameters and parameters formals; routines, modules, monitors and processes stand
//      only where the generator looks for them (the program, modules, monitors) and have their
//      own scope; only routines are external; a manifest constant's value is a literal;
//   5. code, walked as the generator walks it: every statement and expression used once (but a
//      folded literal, which the semantic pass shares) and nested no deeper than maxNesting;
//      every operand present and of the kind its use needs (a variable where one is stored
//      into or passed by var, a record for a field, an array for a subscript, a collection for
//      new and free, a condition for wait and signal); a frame variable is used only inside its
//      own scope, in code of its own routine; a call names a routine the program builds, with
//      one argument per formal; a procedure call (type error) only as a call statement; a
//      return has a value exactly in a function.
// The first broken rule is the answer. The limits a sound program may reach are diagnostics
// instead, and the walk goes on: a declaration of a type larger than the machine's data
// (vm::maxDataBytes), a memory requirement below vm::minProcessBytes, an expression nested
// deeper than maxExprNesting.
#include "coder/validate.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "vm/library.h"
#include "vm/verify.h"

namespace coder {
namespace {

using semantic::BinaryOp;
using semantic::DeclKind;
using semantic::ExprKind;
using semantic::Id;
using semantic::none;
using semantic::ScopeKind;
using semantic::StmtKind;
using semantic::Storage;
using semantic::TypeKind;

// Levels past this are damage, not a limit, because the walks over scopes, types and statements
// recurse or chain once a level. It must stay above the semantic pass's own 200, or a sound
// program would be called damaged.
constexpr int maxNesting = 500;       // scopes, types, statements (the semantic pass: 200)
// Counted apart from statements: the depth starts again at 0 for each operand of a statement.
// Going past it gives a diagnostic, since a long written chain such as a + b + c + ... can add a
// level with each operator.
constexpr int maxExprNesting = 1000;  // expressions: a long chain of operators nests deeply
// A size that reaches this is held there, 2 to the 40th, so sums and products in typeSize stay far
// inside 64 bits while the capped size still compares as greater than INT32_MAX.
constexpr std::int64_t hugeBytes = std::int64_t{1} << 40;  // sizes are worked out up to it

// Thrown by fail and caught in validateChecked, so the first broken rule unwinds the whole walk at
// once, however deep it is, and no checking method has to return a status.
struct Damage {
    std::string what;
};

// Names a node by its table and index, as in "type 12", since a damaged node may have no usable
// name or source line to report.
std::string node(const char* table, Id id) { return std::string(table) + " " + std::to_string(id); }

// Judged by the kind alone: a constList counts even when its elements are not literals, so
// expression() works out separately, in folded_, whether the whole list is. A nil pointer is not
// among them, so it can neither be shared nor be a manifest constant's value.
bool literal(ExprKind k) {
    return k == ExprKind::integerLiteral || k == ExprKind::booleanLiteral ||
           k == ExprKind::charLiteral || k == ExprKind::stringLiteral || k == ExprKind::constList;
}

// The types that may index an array. types() is stricter about the base of a subrange: it takes
// integer, character or boolean there, but not another subrange.
bool ordinal(TypeKind k) {
    return k == TypeKind::integer || k == TypeKind::subrange || k == TypeKind::charType ||
           k == TypeKind::boolean;
}

// Values of these kinds are handled by address and copied as bytes, the others as one word on the
// stack. That is why the checks below compare the "shape" of two sides: mixing them would make the
// generator copy from a word or store an address.
bool structured(TypeKind k) { return k == TypeKind::array || k == TypeKind::record; }

// Scopes whose variables are bytes of a routine's frame: procedures, functions, processes,
// initially parts and blocks. Their names are subject to visible(); names in the remaining scopes
// are global data and may be used from code anywhere.
bool frameScope(ScopeKind k) {
    return k != ScopeKind::program && k != ScopeKind::module && k != ScopeKind::monitor;
}

// The scopes that may hold routines, processes, nested modules and an initially part, because
// unitInitialisation and declareRoutines look for these nowhere else.
bool unitScope(ScopeKind k) { return !frameScope(k); }

// Must hold before a bound or literal is narrowed to the machine's word, and before bounds are
// subtracted: with both in 32 bits, high - low + 1 is at most 2 to the 32nd and cannot overflow 64
// bits.
bool in32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// How an expression is used, which decides what it must be.
enum class Use : std::uint8_t {
    value,          // a word on the stack (for an array or record, its address)
    variable,       // stored into or passed by var: a variable's place
    callStatement,  // the call of a call statement: a procedure's call
};

// Holds the marks that the checking steps leave for each other, so one object serves one program
// and one run. A broken rule leaves by exception; a limit is collected and the walk goes on.
class Validator {
public:
    // The program is kept by reference and must outlive the validator. Each mark table gets its
    // full size here and is not resized later, so typeSize can hold a reference into typeBytes_
    // while it recurses.
    explicit Validator(const semantic::CheckedProgram& p)
        : p_(p),
          scopeOwned_(p.scopes.size(), false),
          declListed_(p.decls.size(), false),
          stmtUsed_(p.stmts.size(), false),
          exprUsed_(p.exprs.size(), false),
          folded_(p.exprs.size(), false),
          typeBytes_(p.types.size(), -2),
          built_(p.decls.size(), false) {}

    // The order matters, as each step reads what an earlier one has proved. typeSize rules out
    // missing element, index and base types before types() looks through them; declarations()
    // needs the sizes, and the code walk needs the scope tree and the built_ marks. Moving a step
    // forward would let it index a table with "no reference".
    void run() {
        enumerations();
        if (p_.scopes.empty()) return;  // nothing to build: an empty program
        scopeTree();
        // Sizes are worked out for the whole table, not just for types in use, so that a cycle or
        // a missing part is found even in a type that no declaration names.
        for (std::size_t t = 0; t < p_.types.size(); ++t) typeSize(static_cast<Id>(t), 0);
        types();
        declarations();
        unit(0);
    }

    // Moves the list out, so it is to be called once, after run().
    std::vector<Diagnostic> limits() { return std::move(limits_); }

private:
    // Being noreturn, it lets the callers read on as if the tested condition were now false, with
    // no else branch or return after the call.
    [[noreturn]] static void fail(const std::string& what) { throw Damage{what}; }
    // The node a message names, cheap to carry: the code walk goes as deep as the tree and
    // keeps no text in its frames.
    struct Where {
        // Points to a string literal at the places that build a Where, so making one in each
        // recursive call costs no allocation.
        const char* table;
        Id id;
    };
    // Kept out of line so that the strings it builds take stack in its own frame and not in that
    // of expression() or statement(), which may be active hundreds of levels deep.
    [[noreturn, gnu::noinline]] static void fail(Where where, const char* text) {
        fail(node(where.table, where.id) + text);
    }

    // These five accessors index without a range check, so the id must be a real one. Callers
    // compare an optional reference with none first; converted to an unsigned index, a negative id
    // would land far outside the table.
    const semantic::Type& type(Id id) const { return p_.types[static_cast<std::size_t>(id)]; }
    const semantic::Decl& decl(Id id) const { return p_.decls[static_cast<std::size_t>(id)]; }
    const semantic::Scope& scope(Id id) const { return p_.scopes[static_cast<std::size_t>(id)]; }
    const semantic::Stmt& stmt(Id id) const { return p_.stmts[static_cast<std::size_t>(id)]; }
    const semantic::Expr& expr(Id id) const { return p_.exprs[static_cast<std::size_t>(id)]; }

    // 1.
    void enumerations() const {  // and lists
        // Each test compares with the last enumerator by name. A kind or operator added after it
        // must be put here instead, or programs that use it are reported as damaged.
        for (std::size_t i = 0; i < p_.types.size(); ++i)
            if (p_.types[i].kind > TypeKind::priorityCondition)
                fail(node("type", Id(i)) + " has no kind");
        for (std::size_t i = 0; i < p_.decls.size(); ++i)
            if (p_.decls[i].kind > DeclKind::result || p_.decls[i].storage > Storage::varParameter)
                fail(node("declaration", Id(i)) + " has no kind");
        for (std::size_t i = 0; i < p_.scopes.size(); ++i)
            if (p_.scopes[i].kind > ScopeKind::block) fail(node("scope", Id(i)) + " has no kind");
        for (std::size_t i = 0; i < p_.stmts.size(); ++i)
            if (p_.stmts[i].kind > StmtKind::block) fail(node("statement", Id(i)) + " has no kind");
        for (std::size_t i = 0; i < p_.exprs.size(); ++i)
            if (p_.exprs[i].kind > ExprKind::empty || p_.exprs[i].op > BinaryOp::setIntersection)
                fail(node("expression", Id(i)) + " has no kind");
        // No list holds "no reference".
        const auto listed = [](const std::vector<Id>& list, Where what) {
            // Checked once here, so that the later loops over declarations, formals, statements,
            // labels and arguments can use each listed id without testing it again.
            for (Id id : list)
                if (id == none) fail(what, " lists nothing");
        };
        for (std::size_t i = 0; i < p_.scopes.size(); ++i) {
            const semantic::Scope& x = p_.scopes[i];
            const Where what{"scope", Id(i)};
            for (const std::vector<Id>* list :
                 {&x.exports, &x.decls, &x.formals, &x.processes, &x.body})
                listed(*list, what);
            // An import is a record with its declaration inside rather than a plain id, so the
            // lambda for lists cannot cover it.
            for (const semantic::Import& import : x.imports)
                if (import.decl == none) fail(what, " lists nothing");
        }
        for (std::size_t i = 0; i < p_.stmts.size(); ++i) {
            listed(p_.stmts[i].body, Where{"statement", Id(i)});
            // The arm's condition is deliberately not tested: it may be none, which marks the else
            // part of an if statement.
            for (const semantic::Arm& arm : p_.stmts[i].arms) {
                listed(arm.labels, Where{"statement", Id(i)});
                listed(arm.body, Where{"statement", Id(i)});
            }
        }
        for (std::size_t i = 0; i < p_.exprs.size(); ++i)
            listed(p_.exprs[i].args, Where{"expression", Id(i)});
        // The position in this table is the type's index in the program, so its order must agree
        // with the indexes of the standard types. Only the kinds are compared here; the bounds of
        // the integer entries are checked by types() like any other.
        static constexpr TypeKind standard[semantic::standardTypeCount] = {
            TypeKind::error,   TypeKind::integer,   TypeKind::integer,          TypeKind::integer,
            TypeKind::integer, TypeKind::integer,   TypeKind::boolean,          TypeKind::charType,
            TypeKind::integer, TypeKind::condition, TypeKind::priorityCondition};
        // More types than the standard ones are expected, fewer are damage. The test also keeps
        // the loop below inside p_.types.
        if (p_.types.size() < std::size(standard)) fail("the standard types are missing");
        for (std::size_t i = 0; i < std::size(standard); ++i)
            if (p_.types[i].kind != standard[i])
                fail(node("type", Id(i)) + " is not its standard type");
    }

    // 2. Depths first (a parent chain that never reaches the program is a cycle), then owners.
    void scopeTree() {
        const semantic::Scope& program = scope(0);
        if (program.kind != ScopeKind::program || program.parent != none || program.decl != none)
            fail("scope 0 is not the program");
        // Marked as owned from the start, so that own() rejects a declaration, initially part or
        // block that claims the program as its scope.
        scopeOwned_[0] = true;
        std::vector<int> depth(p_.scopes.size(), -1);
        depth[0] = 0;
        // Climbs from each scope to the nearest one whose depth is known, then hands depths back
        // down the chain, so a scope's depth is worked out once. If scope 1 has parent 2 and scope
        // 2 has parent 0, the climb collects 1, 2 and stops at 0; going back, scope 2 gets depth 1
        // and scope 1 gets depth 2.
        for (std::size_t s = 1; s < p_.scopes.size(); ++s) {
            std::vector<Id> chain;
            Id at = static_cast<Id>(s);
            while (at != none && depth[static_cast<std::size_t>(at)] < 0) {
                // A cycle among scopes of unknown depth never reaches a known one, so the length
                // of the chain is what ends the climb. It also stops a chain that is just too
                // long.
                if (chain.size() > static_cast<std::size_t>(maxNesting))
                    fail(node("scope", Id(s)) + " is nested too deeply or in a cycle");
                chain.push_back(at);
                at = scope(at).parent;
            }
            // The climb ran off the top without meeting scope 0. The last scope collected is the
            // one with no parent, so the message names that one and not the scope where the climb
            // began.
            if (at == none) fail(node("scope", chain.back()) + " has no parent");
            for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
                depth[static_cast<std::size_t>(*c)] = depth[static_cast<std::size_t>(at)] + 1;
                at = *c;
            }
            // Still needed after the test on the chain, which counts just the part climbed now: a
            // short chain may hang from a scope that is already near the limit.
            if (depth[s] > maxNesting) fail(node("scope", Id(s)) + " is nested too deeply");
            if (scope(Id(s)).kind == ScopeKind::program)
                fail(node("scope", Id(s)) + " is a second program");
        }
        for (std::size_t d = 0; d < p_.decls.size(); ++d) {
            const semantic::Decl& x = p_.decls[d];
            if (x.unit == none) continue;
            // ScopeKind::program stands for "may have no scope of its own" here, which works
            // because no declaration may own a program scope.
            const ScopeKind wanted = x.kind == DeclKind::procedure  ? ScopeKind::procedure
                                     : x.kind == DeclKind::function ? ScopeKind::function
                                     : x.kind == DeclKind::module   ? ScopeKind::module
                                     : x.kind == DeclKind::monitor  ? ScopeKind::monitor
                                     : x.kind == DeclKind::process  ? ScopeKind::process
                                                                    : ScopeKind::program;
            if (wanted == ScopeKind::program)
                fail(node("declaration", Id(d)) + " has a scope of its own");
            // If the declaration itself names no scope, own() cannot compare parents and lets it
            // pass; declarations() then fails it for having no scope.
            own(x.unit, wanted, x.scope, node("declaration", Id(d)));
            // The link must hold in both directions: unit leads to the scope, and the scope's decl
            // leads back. Names such as a monitor's in qualifiedName are found by going from the
            // scope to its declaration.
            if (scope(x.unit).decl != static_cast<Id>(d))
                fail(node("scope", x.unit) + " names another declaration");
        }
        for (std::size_t s = 0; s < p_.scopes.size(); ++s) {
            const semantic::Scope& x = p_.scopes[s];
            // The program, initially parts and blocks must name no declaration; the other kinds
            // must name one whose unit is this very scope. A routine, module or process scope that
            // nothing owns is caught here too, since it has no declaration that points back.
            const bool hasDecl = x.kind != ScopeKind::program && x.kind != ScopeKind::initially &&
                                 x.kind != ScopeKind::block;
            if (hasDecl != (x.decl != none) || (hasDecl && decl(x.decl).unit != Id(s)))
                fail(node("scope", Id(s)) + " has a wrong declaration");
            if (x.initially != none) {
                if (!unitScope(x.kind)) fail(node("scope", Id(s)) + " has an initially part");
                own(x.initially, ScopeKind::initially, Id(s), node("scope", Id(s)));
            }
        }
        // A block's place is not known from the statement table alone, so its parent is left open
        // here and compared in statement(), once the walk knows which scope the statement stands
        // in.
        for (std::size_t i = 0; i < p_.stmts.size(); ++i)
            if (p_.stmts[i].kind == StmtKind::block && p_.stmts[i].scope != none)
                own(p_.stmts[i].scope, ScopeKind::block, none, node("statement", Id(i)));
    }

    // parent none: checked where the owner stands (a block statement).
    void own(Id s, ScopeKind kind, Id parent, const std::string& owner) {
        // A scope with two owners would be generated twice, and its variables' homes would belong
        // to two routines. The mark is set before the other tests, so each later claim on the same
        // scope fails here.
        if (scopeOwned_[static_cast<std::size_t>(s)])
            fail(node("scope", s) + " has a second owner, " + owner);
        scopeOwned_[static_cast<std::size_t>(s)] = true;
        if (scope(s).kind != kind) fail(node("scope", s) + " is not of its owner's kind, " + owner);
        if (parent != none && scope(s).parent != parent)
            fail(node("scope", s) + " is not inside its owner, " + owner);
    }

    // 3. The sizes as the generator's layout works them out, in 64 bits.
    std::int64_t typeSize(Id id, int depth) {
        // The entry doubles as the state of a depth-first walk: -2 is untouched, -1 means the type
        // is still open further up the recursion, and 0 or more is the finished size. Meeting -1
        // therefore means the type contains itself by value.
        std::int64_t& known = typeBytes_[static_cast<std::size_t>(id)];
        if (known >= 0) return known;
        if (known == -1) fail(node("type", id) + " contains itself");
        if (depth > maxNesting) fail(node("type", id) + " is nested too deeply");
        known = -1;
        const semantic::Type& t = type(id);
        std::int64_t bytes = 0;
        switch (t.kind) {
        case TypeKind::array:
            if (t.element == none || t.index == none)
                fail(node("type", id) + " is an array without its types");
            if (!ordinal(type(t.index).kind))
                fail(node("type", id) + " has an index that is not ordinal");
            bytes = typeSize(t.element, depth + 1);
            // An open array's length comes with the argument at run time, so its size here is 0.
            // The element was still worked out just before, so that a cycle or a missing type
            // inside it is found.
            if (t.openBound) {
                bytes = 0;
            } else {
                const semantic::Type& index = type(t.index);
                if (!in32(index.low) || !in32(index.high) || index.low > index.high)
                    fail(node("type", t.index) + " has bad bounds");
                const std::int64_t length = index.high - index.low + 1;
                // Dividing instead of multiplying keeps the test itself from overflowing, and the
                // zero test avoids a division by 0 for an element of no bytes. For 2^20 elements
                // of 2^21 bytes the quotient is 2^19, the length is greater, and the size is held
                // at 2^40.
                bytes = bytes != 0 && length > hugeBytes / bytes ? hugeBytes : bytes * length;
            }
            break;
        case TypeKind::record:
            for (const semantic::Field& f : t.fields) {
                if (f.type == none) fail(node("type", id) + " has a field without a type");
                // Both terms are at most hugeBytes before the addition, so the sum is at most 2^41
                // and is then brought back to the cap, however many fields follow.
                bytes = std::min(bytes + typeSize(f.type, depth + 1), hugeBytes);
            }
            break;
        case TypeKind::subrange:
            if (t.base == none) fail(node("type", id) + " is a subrange without its base");
            // Called for its checks alone: it finds a cycle of subranges and a base with a missing
            // part. The size of the subrange follows from its own bounds below, not from its base.
            typeSize(t.base, depth + 1);
            [[fallthrough]];
        case TypeKind::integer:  // as coder/layout.h has them
            // The smallest width that holds both bounds, signed or unsigned. 0 .. 255 takes 1
            // byte; -1 .. 200 fits neither byte form and takes 2; 0 .. 65535 takes 2; -1 .. 40000
            // takes 4. It must agree with the generator's layout, or the limits on data would be
            // tested against wrong sizes.
            bytes = (t.low >= -128 && t.high <= 127) || (t.low >= 0 && t.high <= 255)         ? 1
                    : (t.low >= -32768 && t.high <= 32767) || (t.low >= 0 && t.high <= 65535) ? 2
                                                                                              : 4;
            break;
        case TypeKind::boolean:
        case TypeKind::charType: bytes = 1; break;
        case TypeKind::set:
        // The type pointed into is not followed, so a record in a collection may hold a pointer to
        // its own kind without counting as containing itself.
        case TypeKind::pointer: bytes = 2; break;
        default: bytes = 4; break;
        }
        known = bytes;
        return bytes;
    }

    // Runs after typeSize has visited every type, so an array's element and index and a subrange's
    // base are known to be present. Sets and pointers have no such earlier check, so theirs are
    // tested for none here.
    void types() const {
        for (std::size_t i = 0; i < p_.types.size(); ++i) {
            const semantic::Type& t = p_.types[i];
            const Where what{"type", Id(i)};
            const bool bounded = t.kind == TypeKind::integer || t.kind == TypeKind::subrange;
            if (bounded && (!in32(t.low) || !in32(t.high) || t.low > t.high))
                fail(what, " has bad bounds");
            if (t.kind == TypeKind::subrange) {
                const TypeKind base = type(t.base).kind;
                if (base != TypeKind::integer && base != TypeKind::charType &&
                    base != TypeKind::boolean)
                    fail(what, " is a subrange of a type that is not ordinal");
            }
            if (t.kind == TypeKind::array) {
                const semantic::Type& index = type(t.index);
                // Tests the count of elements, not the bytes, so that an array with elements of
                // size 0 cannot have a huge length either. The bounds were proved to be in 32 bits
                // by typeSize, so the subtraction is exact.
                if (!t.openBound && index.high - index.low + 1 > vm::maxDataBytes)
                    fail(what, " is larger than the machine's data");
                // An open array gets its bound from the argument that fills a formal, and an
                // element or field has no argument to supply one.
                if (openArray(t.element)) fail(what, " has open arrays as elements");
            }
            if (t.kind == TypeKind::record)
                for (const semantic::Field& f : t.fields)
                    if (openArray(f.type) || type(f.type).kind == TypeKind::error)
                        fail(what, " has a field of a wrong type");
            if ((t.kind == TypeKind::array && type(t.element).kind == TypeKind::error) ||
                (t.kind == TypeKind::set && t.base == none))
                fail(what, " is made of a wrong type");
            if (t.kind == TypeKind::pointer &&
                (t.collection == none || decl(t.collection).kind != DeclKind::collection))
                fail(what, " points into something that is not a collection");
        }
    }

    // The one kind of type whose formal takes two parameter words instead of one, as
    // declareRoutines counts them.
    bool openArray(Id t) const { return type(t).kind == TypeKind::array && type(t).openBound; }

    // 4.
    void declarations() {
        for (std::size_t s = 0; s < p_.scopes.size(); ++s) {
            const semantic::Scope& x = p_.scopes[s];
            // Listing a declaration twice would give a routine two bodies or initialise a variable
            // twice, so the mark is tested before it is set. A declaration may stay unlisted; the
            // mark then tells the later steps that the generator does not reach it through a list.
            for (Id d : x.decls) {
                if (declListed_[static_cast<std::size_t>(d)] || decl(d).scope != Id(s))
                    fail(node("declaration", d) + " is listed in a scope that is not its own");
                declListed_[static_cast<std::size_t>(d)] = true;
            }
            if (!x.formals.empty() && x.kind != ScopeKind::procedure &&
                x.kind != ScopeKind::function)
                fail(node("scope", Id(s)) + " has formals");
            // Shows that each listed formal is a parameter of this very routine. The loop over all
            // declarations below proves the converse, that each parameter is listed as a formal.
            for (Id f : x.formals) {
                const semantic::Decl& formal = decl(f);
                if (formal.scope != Id(s) || formal.kind != DeclKind::variable ||
                    (formal.storage != Storage::valueParameter &&
                     formal.storage != Storage::varParameter))
                    fail(node("declaration", f) + " is not a formal of its routine");
            }
            if (!x.processes.empty() && !unitScope(x.kind))
                fail(node("scope", Id(s)) + " has processes");
            for (Id q : x.processes) {
                // built_ is set for processes here just to spot one listed twice. The last loop of
                // this method skips them, so their marks are left as they are.
                if (decl(q).kind != DeclKind::process || decl(q).scope != Id(s) ||
                    built_[static_cast<std::size_t>(q)])
                    fail(node("declaration", q) + " is not a process of its module");
                built_[static_cast<std::size_t>(q)] = true;
            }
            // A memory requirement of 0 passes without a message. The scope's declaration must
            // exist because the message takes its name and line from it.
            if (x.memoryBytes > 0 && x.memoryBytes < vm::minProcessBytes && x.decl != none)
                limit(decl(x.decl).file, decl(x.decl).line,
                      "the memory requirement of " + decl(x.decl).name +
                          " is below the machine's least, " + std::to_string(vm::minProcessBytes) +
                          " bytes");
            if (x.memoryBytes < 0 || x.memoryBytes > 65535)
                fail(node("scope", Id(s)) + " has a bad memory requirement");
        }
        // Needs a second pass, since the marks in declListed_ are complete only when the
        // declarations of all scopes have been gone through. unit() walks processes through decls
        // while the generator walks them through processes, so one missing from decls would be
        // generated without its code having been checked.
        for (const semantic::Scope& x : p_.scopes)
            for (Id q : x.processes)
                if (!declListed_[static_cast<std::size_t>(q)])
                    fail(node("declaration", q) + " is a process its module does not declare");
        for (std::size_t i = 0; i < p_.decls.size(); ++i) {
            const semantic::Decl& d = p_.decls[i];
            const Where what{"declaration", Id(i)};
            if (d.scope == none) fail(what, " has no scope");
            // The kinds whose type is read later. A type declaration may name the error type, but
            // the others may not, because a stored value needs a real size and shape.
            const bool typed = d.kind == DeclKind::variable || d.kind == DeclKind::constant ||
                               d.kind == DeclKind::collection || d.kind == DeclKind::result ||
                               d.kind == DeclKind::type;
            if (typed && (d.type == none ||
                          (d.kind != DeclKind::type && type(d.type).kind == TypeKind::error)))
                fail(what, " has no type");
            // Too large: a stored declaration for the machine's data, a type for the 32-bit
            // sizes of the generator's layout.
            const std::int64_t bytes = typed ? typeBytes_[static_cast<std::size_t>(d.type)] : 0;
            if (d.kind == DeclKind::type ? bytes > INT32_MAX
                                         : d.kind != DeclKind::result && bytes > vm::maxDataBytes)
                limit(d.file, d.line,
                      d.name + " needs more than the machine's " +
                          std::to_string(vm::maxDataBytes) + " bytes");
            const bool parameter =
                d.storage == Storage::valueParameter || d.storage == Storage::varParameter;
            const std::vector<Id>& formals = scope(d.scope).formals;
            bool formal = false;
            for (Id f : formals) formal = formal || f == Id(i);
            // The two must agree in both directions. A parameter outside the formals would get no
            // place among the parameter words in routineBody; a formal stored otherwise would be
            // given a place it should not have.
            if (parameter != formal) fail(what, " is a parameter that is not a formal");
            if (d.kind == DeclKind::variable && !formal && openArray(d.type))
                fail(what, " is an open array that is not a formal");
            const bool routine = d.kind == DeclKind::procedure || d.kind == DeclKind::function;
            const bool unitKind = routine || d.kind == DeclKind::module ||
                                  d.kind == DeclKind::monitor || d.kind == DeclKind::process;
            // Routines, modules and processes cannot stand inside a routine or block, so a
            // routine's own frame and its global data are the only storage its code needs to
            // reach.
            if (unitKind && !unitScope(scope(d.scope).kind))
                fail(what, " stands where no routine, module or process can");
            if (d.external && !routine) fail(what, " is external but not a routine");
            // The walk in unit() and the generator both go through unit without testing it, for
            // everything that is not external.
            if (unitKind && !d.external && d.unit == none) fail(what, " has no scope of its own");
            // The semantic pass shares such a value among its uses, and expression() accepts a
            // second use of literals alone. An initial value of any other kind would fail later as
            // used twice.
            if (d.kind == DeclKind::constant && d.manifest && d.value != none &&
                !literal(expr(d.value).kind))
                fail(what, " is a manifest constant whose value is not a literal");
            if (routine && !d.external && declListed_[i]) built_[i] = true;
        }
        // A type too large that a declaration brings in has been reported as a limit by now, with
        // a line the user can act on. With no limit recorded, a size past 32 bits belongs to a
        // type that no declaration accounts for, so it is treated as damage.
        if (limits_.empty())
            for (std::size_t t = 0; t < p_.types.size(); ++t)
                if (typeBytes_[t] > INT32_MAX)
                    fail(node("type", Id(t)) + " is larger than the machine's data");
        // The routines the generator builds: those listed in a scope it reaches.
        for (std::size_t i = 0; i < p_.decls.size(); ++i) {
            const semantic::Decl& d = p_.decls[i];
            if (!built_[i] || d.kind == DeclKind::process) continue;
            // Being listed in its own scope is not enough: each module or monitor around the
            // routine must be listed too, or declareRoutines never gets to it and the routine has
            // no index to call. The climb stops at scope 0, which is the starting point and needs
            // no owner.
            for (Id s = d.scope; s > 0; s = scope(s).parent)
                if (scope(s).decl == none ||
                    !declListed_[static_cast<std::size_t>(scope(s).decl)] ||
                    decl(scope(s).decl).external)
                    built_[i] = false;
        }
    }

    // 5. Code. `frame` is the scope whose routine the code is generated in (for a module's or
    // monitor's own data and asserts, the module or monitor).
    struct Context {
        // Stays the same when a block is entered, while here moves inward. The stretch between the
        // two is what visible() searches.
        Id frame = 0;
        Id here = 0;  // the scope the statements stand in
        bool function = false;
        // Gives a limit found deep in an expression the line of the nearest statement or
        // declaration, as expressions are reported through it.
        std::uint16_t file = 0, line = 0;  // of the statement or declaration
    };

    // Goes through the declarations, then the asserts, then the initially part. Its recursion is
    // bounded, because each nested unit was proved to be a scope inside this one and scopeTree has
    // limited their depth.
    void unit(Id s) {
        const semantic::Scope& x = scope(s);
        const Context own{s, s, false, x.file, x.line};
        for (Id d : x.decls) {
            const semantic::Decl& member = decl(d);
            if (member.kind == DeclKind::module || member.kind == DeclKind::monitor)
                unit(member.unit);
            else if (member.kind == DeclKind::procedure || member.kind == DeclKind::function) {
                // An external routine has no body that the generator builds, so there is no code
                // of its own to walk.
                if (!member.external) frame(member.unit, member.kind == DeclKind::function);
            } else if (member.kind == DeclKind::process) {
                frame(member.unit, false);
            } else {
                declarationCode(d, own);
            }
        }
        statements(x.body, own, 0);
        if (x.initially != none) frame(x.initially, false);
    }

    // Starts a new routine: frame and here are the same scope, so at first its own variables are
    // the only frame variables in view. The flag decides whether a return must carry a value, and
    // is false for procedures, processes and initially parts.
    void frame(Id s, bool function) {
        const Context c{s, s, function, scope(s).file, scope(s).line};
        for (Id d : scope(s).decls) declarationCode(d, c);
        statements(scope(s).body, c, 0);
    }

    void declarationCode(Id d, const Context& outer) {
        const semantic::Decl& x = decl(d);
        // A new context with the declaration's own position, so that a limit in its first value
        // points to the declaration and not to the heading of the scope around it.
        const Context c{outer.frame, outer.here, outer.function, x.file, x.line};
        if (x.kind == DeclKind::variable && x.value != none) {
            expression(x.value, c, Use::value, 0);
            // initialiseDeclaration chooses between copying bytes and storing one word by the
            // declared type alone. A value of the other shape would leave a word where an address
            // is expected, or the reverse.
            if (structured(type(x.type).kind) != structured(type(expr(x.value).type).kind))
                fail(node("declaration", d) + " has a first value of another shape");
        } else if (x.kind == DeclKind::constant && x.value != none) {
            expression(x.value, c, Use::value, 0);
        }
    }

    void statements(const std::vector<Id>& list, const Context& c, int depth) {
        for (Id s : list) statement(s, c, depth);
    }

    void statement(Id id, const Context& outer, int depth) {
        const Where what{"statement", id};
        // The mark is tested before anything inside the statement is visited, so a statement that
        // contains itself fails on the second meeting instead of recursing. It also keeps the
        // whole walk proportional to the size of the table.
        if (stmtUsed_[static_cast<std::size_t>(id)]) fail(what, " is used twice");
        stmtUsed_[static_cast<std::size_t>(id)] = true;
        if (depth > maxNesting) fail(what, " is nested too deeply");
        const semantic::Stmt& s = stmt(id);
        const Context c{outer.frame, outer.here, outer.function, s.file, s.line};
        // Both lambdas start an expression at depth 0, whatever the depth of the statement. The
        // first is for operands the statement cannot do without, the second for those whose
        // absence has a meaning, such as an else arm's condition or a plain exit.
        const auto needs = [&](Id e, Use use) {
            if (e == none) fail(what, " has an operand missing");
            expression(e, c, use, 0);
        };
        const auto optional = [&](Id e) {
            if (e != none) expression(e, c, Use::value, 0);
        };
        switch (s.kind) {
        case StmtKind::assign:
            needs(s.target, Use::variable);
            needs(s.value, Use::value);
            if (structured(type(expr(s.target).type).kind) !=
                structured(type(expr(s.value).type).kind))
                fail(what, " assigns a value of another shape");
            break;
        case StmtKind::call: needs(s.value, Use::callStatement); break;
        case StmtKind::ifStmt:
            for (std::size_t i = 0; i < s.arms.size(); ++i) {
                // An arm without a condition takes all that is left, so arms after it could not be
                // reached. With three arms, the third may lack a condition; the first or second
                // may not.
                if (s.arms[i].condition == none && i + 1 != s.arms.size())
                    fail(what, " has an else part before its last arm");
                optional(s.arms[i].condition);
                statements(s.arms[i].body, c, depth + 1);
            }
            break;
        case StmtKind::loop: statements(s.body, c, depth + 1); break;
        case StmtKind::exit: optional(s.value); break;
        case StmtKind::caseStmt:
            needs(s.value, Use::value);
            for (const semantic::Arm& arm : s.arms) {
                for (std::int64_t v : arm.values)
                    if (!in32(v)) fail(what, " has a label out of range");
                // Labels are walked as expressions as well as checked as numbers in values, so
                // that each label node is marked as used and has its own checks done.
                for (Id label : arm.labels) expression(label, c, Use::value, 0);
                statements(arm.body, c, depth + 1);
            }
            // For a case statement, the body outside the arms holds one more list of statements,
            // nested one level down like those of the arms.
            statements(s.body, c, depth + 1);
            break;
        case StmtKind::returnStmt:
            // Compares two truths: has a value, and stands in a function. The generator ends a
            // function with a result word and other routines without one, so a mismatch either way
            // would leave the stack wrong for the caller.
            if ((s.value != none) != c.function)
                fail(what, (c.function ? " returns no value from a function"
                                       : " returns a value outside a function"));
            optional(s.value);
            break;
        case StmtKind::assert:
        case StmtKind::busy: needs(s.value, Use::value); break;
        case StmtKind::wait:
        case StmtKind::signal: {
            needs(s.target, Use::variable);
            const TypeKind k = type(expr(s.target).type).kind;
            if (k != TypeKind::condition && k != TypeKind::priorityCondition)
                fail(what, " waits for or signals what is not a condition");
            optional(s.value);
            break;
        }
        case StmtKind::newStmt:
        case StmtKind::freeStmt:
            if (s.target == none) fail(what, " has an operand missing");
            // The pointer has to be a variable's place here, unlike in c(p), where its value is
            // enough.
            collectionAndPointer(s.decl, s.target, Use::variable, c, 0, what);
            break;
        case StmtKind::block:
            if (s.scope == none) break;
            // This is the parent check that own() left open. Without it a block could open a scope
            // from another routine, and visible() would climb from there through the wrong chain.
            if (scope(s.scope).parent != c.here)
                fail(what, " opens a scope that is not inside its own");
            {
                // The block's variables live in the frame of the routine around it, so frame is
                // kept and only here moves. The function flag is kept too: a return inside the
                // block leaves the whole routine.
                const Context inner{c.frame, s.scope, c.function, s.file, s.line};
                for (Id d : scope(s.scope).decls) declarationCode(d, inner);
                statements(scope(s.scope).body, inner, depth + 1);
            }
            break;
        }
    }

    // new, free and c(p): the collection and the pointer into it.
    void collectionAndPointer(Id collection, Id pointer, Use use, const Context& c, int depth,
                              Where what) {
        if (collection == none || decl(collection).kind != DeclKind::collection)
            fail(what, " names no collection");
        // The pointer is validated before its type is read, so an expression with a wrong type is
        // reported as such and not as a missing pointer.
        expression(pointer, c, use, depth);
        if (type(expr(pointer).type).kind != TypeKind::pointer) fail(what, " has no pointer");
    }

    // A frame scope seen from where the code stands: that scope or one of the blocks around it,
    // inside the routine being generated.
    bool visible(Id s, const Context& c) const {
        // Climbs from the innermost block outward. In block B of procedure P, a variable of P is
        // found at the second step: B, then P. A variable of a sibling block is not, as the climb
        // reaches P, which is the frame, and stops.
        for (Id at = c.here;; at = scope(at).parent) {
            if (at == s) return true;
            if (at == c.frame || scope(at).kind != ScopeKind::block) return false;
        }
    }

    // A variable's place: what an assignment, a var argument, new, free, wait and signal need.
    bool variable(Id id) const {
        const semantic::Expr& e = expr(id);
        switch (e.kind) {
        // A constant is refused even when it is stored, so neither it nor a field or element of it
        // can be assigned or passed by var.
        case ExprKind::name: return decl(e.decl).kind == DeclKind::variable;
        case ExprKind::field:
        case ExprKind::subscript: return variable(e.left);  // the left is validated first
        // What a pointer selects in a collection is a place whatever the pointer expression is, so
        // the climb through fields and subscripts can end here as well as at a name.
        case ExprKind::element: return true;
        default: return false;
        }
    }

    void expression(Id id, const Context& c, Use use, int depth) {
        const Where what{"expression", id};
        // A folded literal is shared (a manifest constant's value, say, where the constant is
        // used); it holds no name, so the checks of its first use hold for every other.
        if (exprUsed_[static_cast<std::size_t>(id)]) {
            // folded_ is set when a node's checks are finished, so an expression that contains
            // itself is still unfolded when met again and fails here. A shared literal is accepted
            // as a value alone; it can be neither stored into nor called.
            if (!folded_[static_cast<std::size_t>(id)] || use != Use::value)
                fail(what, " is used twice");
            return;
        }
        exprUsed_[static_cast<std::size_t>(id)] = true;
        if (depth > maxExprNesting) {  // a sound program may nest so deep: a limit, not damage
            limit(c.file, c.line, "the expression is nested too deeply for the code generator");
            return;
        }
        const semantic::Expr& e = expr(id);
        const TypeKind kind = type(e.type).kind;
        const auto operand = [&](Id x, Use u) {
            if (x == none) fail(what, " has an operand missing");
            expression(x, c, u, depth + 1);
        };
        const bool procedureCall =
            e.kind == ExprKind::call && e.decl != none && decl(e.decl).kind == DeclKind::procedure;
        // One comparison covers both mistakes: a procedure called inside an expression, where it
        // would leave no value, and a call statement whose expression is a function call or no
        // call at all.
        if ((use == Use::callStatement) != procedureCall)
            fail(what, (procedureCall ? " calls a procedure where a value is needed"
                                      : " is not a procedure's call"));
        // A procedure's call yields nothing and carries the error type to say so; on any other
        // expression that type is damage.
        if ((kind == TypeKind::error) != procedureCall) fail(what, " has a wrong type");
        // An array or record is handed over by its address, so it must come from something that
        // has one: a variable or constant, a part of one, a collection's element, or a literal
        // kept among the constants.
        if (structured(kind) && e.kind != ExprKind::name && e.kind != ExprKind::field &&
            e.kind != ExprKind::subscript && e.kind != ExprKind::element &&
            e.kind != ExprKind::stringLiteral && e.kind != ExprKind::constList)
            fail(what, " is an array or record that is not stored anywhere");
        switch (e.kind) {
        case ExprKind::integerLiteral:
        case ExprKind::booleanLiteral:
        case ExprKind::charLiteral:
            if (!in32(e.value)) fail(what, " is a literal out of range");
            break;
        case ExprKind::stringLiteral:
            if (kind != TypeKind::array) fail(what, " is a string that is not an array");
            break;
        case ExprKind::constList:
            if (kind == TypeKind::array) {
                const semantic::Type& t = type(e.type);
                const semantic::Type& index = type(t.index);
                // For an index of 1 .. 3 the list must have 3 - 1 + 1 = 3 elements. A shorter one
                // would make the copy of the whole array read past the constant's bytes.
                if (t.openBound ||
                    static_cast<std::int64_t>(e.args.size()) != index.high - index.low + 1)
                    fail(what, " has another number of elements than its type");
                for (Id a : e.args) {
                    // An array list must be literal throughout, while the elements of a set below
                    // may be any values, worked out when the code runs.
                    if (!literal(expr(a).kind)) fail(what, " has an element that is not a literal");
                    operand(a, Use::value);
                }
            } else if (kind == TypeKind::set) {
                for (Id a : e.args) operand(a, Use::value);
            } else {
                fail(what, " is a list that is neither an array nor a set");
            }
            break;
        case ExprKind::nilPointer: break;
        case ExprKind::name: {
            if (e.decl == none) fail(what, " names nothing");
            const semantic::Decl& d = decl(e.decl);
            if (d.kind != DeclKind::variable && d.kind != DeclKind::constant)
                fail(what, " names what is neither a variable nor a constant");
            // Only frame variables need this test. A module's or monitor's variables have fixed
            // addresses, so their names are accepted from any routine.
            if (frameScope(scope(d.scope).kind) && !visible(d.scope, c))
                fail(what, " names a variable of another routine or block");
            // Types are compared by index, not by structure. The sizes and access widths the
            // generator picks from the expression must be those with which the variable was laid
            // out.
            if (e.type != d.type) fail(what, " has another type than what it names");
            break;
        }
        case ExprKind::field:
            // Storing into a field means storing into part of its record, so the demand for a
            // variable is passed down to the left side. When just the value is wanted, a constant
            // record will do.
            operand(e.left, use == Use::variable ? Use::variable : Use::value);
            if (type(expr(e.left).type).kind != TypeKind::record || e.field < 0 ||
                static_cast<std::size_t>(e.field) >= type(expr(e.left).type).fields.size())
                fail(what, " is a field of what has no such field");
            if (e.type != type(expr(e.left).type).fields[static_cast<std::size_t>(e.field)].type)
                fail(what, " has another type than its field");
            break;
        case ExprKind::subscript:
            operand(e.left, use == Use::variable ? Use::variable : Use::value);
            // The count is tested before args[0] is read. A subscript takes one index, so an array
            // of arrays needs one subscript node for each dimension.
            if (type(expr(e.left).type).kind != TypeKind::array || e.args.size() != 1)
                fail(what, " is a subscript of what is not an array");
            operand(e.args[0], Use::value);
            if (e.type != type(expr(e.left).type).element)
                fail(what, " has another type than its element");
            break;
        case ExprKind::element:
            // The collection is named by the node's decl and the pointer by its left side. The
            // pointer is read as a value even when the element is stored into, because it is the
            // element that changes, not the pointer.
            if (e.left == none) fail(what, " has an operand missing");
            collectionAndPointer(e.decl, e.left, Use::value, c, depth + 1, what);
            break;
        case ExprKind::call: call(id, e, c, depth); break;
        case ExprKind::empty:
            // The question is put to the condition variable itself, so its place is needed, as for
            // wait and signal.
            operand(e.left, Use::variable);
            if (type(expr(e.left).type).kind != TypeKind::condition &&
                type(expr(e.left).type).kind != TypeKind::priorityCondition)
                fail(what, " asks whether what is not a condition is empty");
            break;
        // Falls through so that the left operand is checked by the same line as that of the
        // operators with one operand.
        case ExprKind::binary: operand(e.right, Use::value); [[fallthrough]];
        case ExprKind::negate:
        case ExprKind::notOp:
        case ExprKind::convert:
        case ExprKind::ord:
        case ExprKind::chr:
        case ExprKind::longOp: operand(e.left, Use::value); break;
        }
        if (use == Use::variable && !variable(id)) fail(what, " is not a variable");
        // A list may be shared only when all its elements may be: [1, 2] can be, a set list that
        // holds a variable cannot. Its names would have been checked for the first place of use
        // alone, and might not be visible from the second.
        bool literalOnly = literal(e.kind);
        if (e.kind == ExprKind::constList)
            for (Id a : e.args) literalOnly = literalOnly && folded_[static_cast<std::size_t>(a)];
        folded_[static_cast<std::size_t>(id)] = literalOnly;
    }

    void call(Id id, const semantic::Expr& e, const Context& c, int depth) {
        const Where what{"expression", id};
        if (e.decl == none) fail(what, " calls nothing");
        const semantic::Decl& routine = decl(e.decl);
        if (routine.kind != DeclKind::procedure && routine.kind != DeclKind::function)
            fail(what, " calls what is not a routine");
        const bool hasFormals = routine.unit != none;
        const std::vector<Id> noFormals;
        const std::vector<Id>& formals = hasFormals ? scope(routine.unit).formals : noFormals;
        // An external routine is not built here, and may come without a scope of formals, so
        // neither test applies to it. For the others, the code of a call relies on the routine's
        // index and on its exact number of parameters.
        if (!routine.external &&
            (!built_[static_cast<std::size_t>(e.decl)] || formals.size() != e.args.size()))
            fail(what, " calls a routine that is not built or with another number of arguments");
        // The run-time library's shapes that take a variable, for an external routine of it.
        const vm::LibraryRoutine* row = nullptr;
        // An external routine is looked up by name, and one the library does not know leaves row
        // null; its arguments are then judged by its declared formals alone, if it has some.
        if (routine.external)
            if (const auto library = vm::findLibraryRoutine(routine.name))
                row = &vm::libraryRoutine(*library);
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            // The index is tested against both lists, since an external call may have more
            // arguments than formals or than the library's row. An argument beyond both is taken
            // as a value.
            bool byVar = i < formals.size() && decl(formals[i]).storage == Storage::varParameter;
            if (row != nullptr && i < static_cast<std::size_t>(row->paramCount)) {
                const vm::Shape shape = row->params[i];
                // Either source can demand a variable, and the library cannot relax what the
                // declaration says. A literal in such a position would leave the routine no place
                // to write its result.
                byVar = byVar || shape == vm::Shape::VarInt || shape == vm::Shape::VarBool ||
                        shape == vm::Shape::VarText || shape == vm::Shape::Time;
            }
            expression(e.args[i], c, byVar ? Use::variable : Use::value, depth + 1);
            if (i < formals.size() && !routine.external) {
                const TypeKind formal = type(decl(formals[i]).type).kind;
                const TypeKind actual = type(expr(e.args[i]).type).kind;
                // An open array formal also needs a real array, because it gets a second parameter
                // word besides the address. A record has the same shape as an array here, so the
                // first comparison alone would let it through.
                if (structured(formal) != structured(actual) ||
                    (openArray(decl(formals[i]).type) && actual != TypeKind::array))
                    fail(what, " passes an argument of another shape");
            }
        }
    }

    void limit(std::uint16_t file, std::uint16_t line, const std::string& message) {
        // A file index outside the list gives an empty name, so the message is still delivered.
        const std::string name = file < p_.files.size() ? p_.files[file] : std::string();
        // Compares with the last message only, which is enough to keep several deep parts of one
        // expression from repeating the same line. Equal messages with another between them are
        // both kept.
        if (!limits_.empty() && limits_.back().file == name && limits_.back().line == line &&
            limits_.back().message == message)
            return;
        limits_.push_back({name, line, message});
    }

    const semantic::CheckedProgram& p_;
    std::vector<Diagnostic> limits_;
    // Each is indexed by the id of its own table. folded_ has a meaning only where exprUsed_ is
    // set; for an expression not yet visited, false does not say that it is no literal.
    std::vector<bool> scopeOwned_, declListed_, stmtUsed_, exprUsed_, folded_;
    std::vector<std::int64_t> typeBytes_;  // -2 not yet worked out, -1 being worked out
    std::vector<bool> built_;              // routines the generator builds; processes listed once
};

}  // namespace

// The result has either damage or limits, never both: when a rule is broken the exception skips
// the line that fetches the limits, so those collected up to then are dropped with the validator.
// Only Damage is caught; other exceptions, such as running out of memory, pass to the caller.
Validation validateChecked(const semantic::CheckedProgram& program) {
    Validation out;
    try {
        Validator validator(program);
        validator.run();
        out.limits = validator.limits();
    } catch (const Damage& d) {
        out.damage = d.what;
    }
    return out;
}

}  // namespace coder
