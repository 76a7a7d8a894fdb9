// The text dump of a checked program: the types, then the scopes from the compilation unit
// inward, each with its declarations and statements; expressions in prefix form with their types:
//   type 12 array [1..3] of signedint size 6
//   scope 1 module counter closed exports(step) imports(var limit)
//     decl 3 variable module total : signedint := (integer 0 : signedint)
//     line 9 assign (name total : signedint) (binary add (name total ...) (integer 1 ...) ...)
#include <sstream>

#include "semantic/checked.h"

namespace semantic {
namespace {

// Turns a checked program into readable text by walking its tables from the root. Small lookup
// functions map each enum value to its word by position, and a Printer walks the tree and collects
// the text in one string stream. The types come first, as a flat list; the rest is reached by
// recursion from scope 0, where a scope leads to its declarations and statements, and those lead
// on to nested scopes and expressions. A scope that nothing on this path refers to does not
// appear. Ids are checked before they index a table, so a bad reference shows as a question mark
// or is left out.
const char* typeKindName(TypeKind k) {
    static constexpr const char* names[] = {"error", "integer", "boolean", "char", "subrange",
        "array", "record", "set", "pointer", "condition", "priority condition"};
    return names[static_cast<int>(k)];
}
// The enum value is used directly as the index, here and in the other name tables, with no range
// check. The words must therefore stand in the order of the enumerators, and a new enumerator
// needs its word at the same position.
const char* declKindName(DeclKind k) {
    static constexpr const char* names[] = {"variable", "constant", "type", "procedure",
        "function", "module", "monitor", "collection", "process", "result"};
    return names[static_cast<int>(k)];
}
// The decl method asks for this word only when the storage is not notStored, so no stray blank is
// printed for such declarations.
const char* storageName(Storage s) {
    static constexpr const char* names[] = {"", "global", "module", "monitor", "local", "value",
        "var"};
    return names[static_cast<int>(s)];
}
const char* scopeKindName(ScopeKind k) {
    static constexpr const char* names[] = {"program", "module", "monitor", "procedure",
        "function", "process", "initially", "block"};
    return names[static_cast<int>(k)];
}
const char* stmtKindName(StmtKind k) {
    static constexpr const char* names[] = {"assign", "call", "if", "loop", "exit", "case",
        "return", "assert", "wait", "signal", "busy", "new", "free", "block"};
    return names[static_cast<int>(k)];
}
const char* exprKindName(ExprKind k) {
    static constexpr const char* names[] = {"integer", "boolean", "char", "string", "list", "nil",
        "name", "field", "subscript", "element", "call", "negate", "not", "binary", "convert",
        "ord", "chr", "long", "empty"};
    return names[static_cast<int>(k)];
}
const char* opName(BinaryOp op) {
    static constexpr const char* names[] = {"add", "subtract", "multiply", "div", "mod", "and",
        "or", "implies", "equal", "notequal", "less", "lessequal", "greater", "greaterequal",
        "in", "notin", "union", "difference", "intersection"};
    return names[static_cast<int>(op)];
}

// Built for one dump: run appends to out_ without clearing it, so a second run would return the
// first text followed by the new one.
class Printer {
public:
    explicit Printer(const CheckedProgram& p) : p_(p) {}

    std::string run() {
        // The entries before standardTypeCount are skipped and appear in the dump only where
        // something refers to them.
        for (std::size_t i = standardTypeCount; i < p_.types.size(); ++i) type(static_cast<Id>(i));
        if (!p_.scopes.empty()) scope(0, 0);
        return out_.str();
    }

private:
    // Accepts 0 to size - 1: with three entries, ids 0, 1 and 2 pass, while 3 and negative ids
    // fail.
    bool valid(Id id, std::size_t size) const { return id >= 0 && static_cast<std::size_t>(id) < size; }

    // An unnamed type gets a name made from its id, so "type11" elsewhere in the dump points to
    // the line starting "type 11".
    std::string typeName(Id id) const {
        if (!valid(id, p_.types.size())) return "?";
        const Type& t = p_.types[id];
        if (!t.name.empty()) return t.name;
        return "type" + std::to_string(id);
    }
    std::string declName(Id id) const {
        return valid(id, p_.decls.size()) ? p_.decls[id].name : "?";
    }

    // Indexes without a check, since run passes only ids inside the table. Types it refers to are
    // printed by name and not expanded, so a record and a pointer that lead to each other cannot
    // cause endless recursion.
    void type(Id id) {
        const Type& t = p_.types[id];
        out_ << "type " << id;
        if (!t.name.empty()) out_ << ' ' << t.name << " =";
        out_ << ' ' << (t.packed ? "packed " : "") << typeKindName(t.kind);
        switch (t.kind) {
        case TypeKind::integer: case TypeKind::subrange:
            out_ << ' ' << t.low << ".." << t.high;
            if (t.kind == TypeKind::subrange) out_ << " of " << typeName(t.base);
            break;
        // The index is printed as a type name, not as bounds: with the unnamed subrange 11 as
        // index the text is "[type11]", and the bounds stand on that type's own line.
        case TypeKind::array:
            out_ << " [" << typeName(t.index) << (t.openBound ? " open" : "") << "] of "
                 << typeName(t.element);
            break;
        case TypeKind::set: out_ << " of " << typeName(t.base); break;
        case TypeKind::pointer: out_ << " to " << declName(t.collection); break;
        case TypeKind::record:
            // Each field reads name:type@offset, so a signedint field total at offset 2 gives
            // "total:signedint@2".
            for (const Field& f : t.fields)
                out_ << ' ' << f.name << ':' << typeName(f.type) << '@' << f.offset;
            break;
        default: break;
        }
        out_ << " size " << t.size << '\n';
    }

    void indent(int depth) { out_ << std::string(static_cast<std::size_t>(depth) * 2, ' '); }

    // The depth sets the indentation and also bounds the recursion: depth 200 is still printed,
    // anything deeper is silently dropped, so scopes that refer to each other in a circle cannot
    // exhaust the stack.
    void scope(Id id, int depth) {
        if (!valid(id, p_.scopes.size()) || depth > 200) return;
        const Scope& s = p_.scopes[id];
        indent(depth);
        out_ << "scope " << id << ' ' << scopeKindName(s.kind);
        if (s.decl != none) out_ << ' ' << declName(s.decl);
        if (s.closed) out_ << " closed";
        if (!s.checked) out_ << " notchecked";
        if (!s.imports.empty()) {
            out_ << " imports(";
            for (std::size_t i = 0; i < s.imports.size(); ++i)
                out_ << (i ? " " : "") << (s.imports[i].var ? "var " : "") << declName(s.imports[i].decl);
            out_ << ')';
        }
        if (!s.exports.empty()) {
            out_ << " exports(";
            for (std::size_t i = 0; i < s.exports.size(); ++i)
                out_ << (i ? " " : "") << declName(s.exports[i]);
            out_ << ')';
        }
        // The id in memory only tells whether there is a memory part; what gets printed is its
        // size in bytes.
        if (s.memory != none) out_ << " memory " << s.memoryBytes;
        out_ << '\n';
        for (Id d : s.decls) decl(d, depth + 1);
        if (s.initially != none) scope(s.initially, depth + 1);
        statements(s.body, depth + 1);
    }

    void decl(Id id, int depth) {
        if (!valid(id, p_.decls.size())) return;
        const Decl& d = p_.decls[id];
        indent(depth);
        out_ << "decl " << id << ' ' << declKindName(d.kind);
        if (d.storage != Storage::notStored) out_ << ' ' << storageName(d.storage);
        out_ << ' ' << d.name;
        if (d.exported) out_ << " exported";
        if (d.pervasive) out_ << " pervasive";
        if (d.external) out_ << " external";
        if (d.type != none) out_ << " : " << typeName(d.type);
        if (d.value != none) {
            out_ << " := ";
            expr(d.value);
        }
        out_ << '\n';
        // The declaration's line must be ended first, because the nested scope writes lines of its
        // own, one level further in.
        if (d.unit != none) scope(d.unit, depth + 1);
    }

    void statements(const std::vector<Id>& list, int depth) {
        for (Id s : list) stmt(s, depth);
    }

    // Nested bodies and block scopes come back here or to scope with a larger depth, so the same
    // limit of 200 holds across both.
    void stmt(Id id, int depth) {
        if (!valid(id, p_.stmts.size()) || depth > 200) return;
        const Stmt& s = p_.stmts[id];
        indent(depth);
        out_ << "line " << s.line << ' ' << stmtKindName(s.kind);
        if (s.decl != none) out_ << ' ' << declName(s.decl);
        if (s.target != none) { out_ << ' '; expr(s.target); }
        if (s.value != none) { out_ << ' '; expr(s.value); }
        out_ << '\n';
        for (const Arm& a : s.arms) {
            indent(depth + 1);
            // What an arm holds decides its heading: a condition gives "when", label values
            // without a condition give "labels", and an arm with neither is the "else".
            if (a.condition != none) { out_ << "when "; expr(a.condition); }
            else if (!a.values.empty()) {
                out_ << "labels";
                for (std::int64_t v : a.values) out_ << ' ' << v;
            } else out_ << "else";
            out_ << '\n';
            statements(a.body, depth + 2);
        }
        // The body of a case statement is its otherwise part. The flag, not the body, decides on
        // the heading, so an empty otherwise still shows and differs from a case without one.
        if (s.kind == StmtKind::caseStmt && s.hasOtherwise) {
            indent(depth + 1);
            out_ << "otherwise\n";
            statements(s.body, depth + 2);
        } else {
            statements(s.body, depth + 1);
        }
        if (s.scope != none) scope(s.scope, depth + 1);
    }

    // Depth counts expression nesting only and starts again at 0 for each expression of a
    // statement or declaration. Past 200 a question mark stands in for the whole subtree, which
    // keeps the parentheses balanced.
    void expr(Id id, int depth = 0) {
        if (!valid(id, p_.exprs.size()) || depth > 200) { out_ << "?"; return; }
        const Expr& e = p_.exprs[id];
        out_ << '(' << exprKindName(e.kind);
        switch (e.kind) {
        case ExprKind::integerLiteral: case ExprKind::booleanLiteral: case ExprKind::charLiteral:
            out_ << ' ' << e.value; break;
        case ExprKind::stringLiteral: out_ << " '" << e.text << '\''; break;
        case ExprKind::binary: out_ << ' ' << opName(e.op); break;
        // The node holds only the field's position, so its name is looked up in the type of the
        // left operand: position 1 in a record with fields x and y prints "y". If a link in that
        // chain is out of range, the name is left out and the operand is still printed.
        case ExprKind::field: {
            const Id recordType = valid(e.left, p_.exprs.size()) ? p_.exprs[e.left].type : none;
            if (valid(recordType, p_.types.size()) && e.field >= 0 &&
                static_cast<std::size_t>(e.field) < p_.types[recordType].fields.size())
                out_ << ' ' << p_.types[recordType].fields[e.field].name;
            break;
        }
        case ExprKind::convert: if (!e.checked) out_ << " unchecked"; break;
        default: break;
        }
        if (e.decl != none) out_ << ' ' << declName(e.decl);
        if (e.left != none) { out_ << ' '; expr(e.left, depth + 1); }
        if (e.right != none) { out_ << ' '; expr(e.right, depth + 1); }
        for (Id a : e.args) { out_ << ' '; expr(a, depth + 1); }
        out_ << " : " << typeName(e.type) << ')';
    }

    // Held by reference, so the program must outlive the Printer.
    const CheckedProgram& p_;
    std::ostringstream out_;
};

}  // namespace

std::string printChecked(const CheckedProgram& program) { return Printer(program).run(); }

}  // namespace semantic
