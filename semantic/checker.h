// The semantic checker: one pass over the decoded token stream that resolves every name,
// types every expression, checks the rules of the language (each diagnostic is a message code
// of faultmsg's table, or a plain text for what has no code) and builds the checked program.
//
// Scopes: each open scope has a depth; a name's bindings are kept per identifier slot, innermost
// last, so a lookup walks only the bindings of that one slot. A closed scope (a module, a
// monitor, a routine with an imports clause) sees bindings at or inside its own depth, imports
// being bindings made in it, plus pervasive names; a name bound only further out is "not
// imported" (31), a name bound nowhere "not declared" (36).
//
// Names are declared before they are used. The checker's own recursion (nested statements,
// types, scopes and expressions) is bounded; past the bound it reports the overflow code of
// that kind and stops (CheckStopped).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "semantic/checked.h"
#include "semantic/diagnostics.h"
#include "semantic/tokenreader.h"

namespace semantic {

// The checker stopped after an overflow report.
struct CheckStopped {};

class Checker {
public:
    Checker(const TokenStream& stream, const std::vector<std::string>& names, Diagnostics& out);
    // Throws InputDamage for a token sequence the front end does not write, CheckStopped after
    // an overflow report.
    CheckedProgram run();

    static constexpr int maxNesting = 200;  // statements, types, scopes, expressions

private:
    // What an expression or a name in one stands for while it is being checked.
    struct Operand {
        enum class Kind : std::uint8_t { value, typeName, module, routine, collection, bad };
        Kind kind = Kind::bad;
        Id expr = none;     // value
        Id decl = none;     // the named declaration (the root variable of a designator)
        Id type = none;     // typeName
        bool variable = false;   // designates storage
        bool readOnly = false;
        bool constant = false;   // a named constant
        bool packedElement = false;
        bool throughModule = false;  // a routine reached as m.p, m read-only when readOnly
    };
    struct Binding {
        Id decl = none;
        std::uint32_t depth = 0;
        bool readOnly = false;
    };
    struct OpenScope {
        Id scope = none;
        bool closed = false;
        std::size_t firstBound = 0;  // its bindings' slots: bound_[firstBound..], unbound at its end
        std::vector<std::uint16_t> exported;  // a module's or monitor's exports list, sorted
    };
    // What a procedure or function imports, itself or through the routines it calls: the
    // imported declarations, and one that is imported var.
    struct RoutineUse {
        std::vector<Id> imports;
        Id varImport = none;
    };
    struct RoutineContext {      // the innermost routine, process or initially part
        Id scope = none;
        std::uint32_t depth = 0;
        bool function = false;
        int loops = 0;
    };

    // Cursor over the tokens; line and file marks are absorbed when the cursor moves and set the
    // position of the token after them.
    const Token& peek() {
        peeked_ = true;
        return current_;
    }
    Token next();
    void advance(std::uint32_t offset);
    bool accept(std::uint8_t code);
    void expect(std::uint8_t code);
    std::uint16_t expectIdent();
    [[noreturn]] void damaged() const;
    Position here() const;
    void deeper(int& counter, int code);

    // Diagnostics.
    void report(int code);
    void reportName(int code, std::uint16_t slot);
    void notSupported(std::string_view what);

    // Scopes and names (scopes.cpp).
    Id openScope(ScopeKind kind, Id decl, bool closed);
    void closeScope();
    Id newDecl(DeclKind kind, std::uint16_t slot, Id type);   // in the current scope, unbound
    Id declare(DeclKind kind, std::uint16_t slot, Id type);   // and bound
    void bind(std::uint16_t slot, Id decl, bool readOnly);
    const Binding* lookup(std::uint16_t slot, bool report);
    Operand nameOperand(std::uint16_t slot);
    Operand declOperand(Id decl, bool readOnly);
    bool insideMonitor(Id monitorDecl) const;
    std::uint32_t functionDepth(Id except) const;
    Storage variableStorage() const;
    void importItems(Id scope);
    void exportItems(std::vector<std::uint16_t>& exported);
    void settleExports(Id scope, const std::vector<std::uint16_t>& exported, Position at);

    // Types (types.cpp).
    Id newType(Type t);
    Id typeSpec();
    Id indexType(bool parameter);
    Id subrangeType(bool parameter);
    Id arrayType(bool packed, bool parameter);
    Id recordType(bool packed);
    Id pointerType(Id collection);
    Id stringType(std::size_t length);
    Id typeName(std::uint16_t slot, bool qualified, std::uint16_t second);
    bool isInteger(Id t) const;
    bool isChar(Id t) const;
    bool isBoolean(Id t) const;
    bool isScalar(Id t) const;
    bool isError(Id t) const;
    bool isOrdinal(Id t) const { return isInteger(t) || isChar(t) || isBoolean(t); }
    bool equivalent(Id a, Id b) const;
    bool compatible(Id target, Id source) const;
    std::int64_t lowOf(Id t) const;
    std::int64_t highOf(Id t) const;
    const Type& type(Id t) const { return prog_.types[static_cast<std::size_t>(t)]; }
    std::int32_t sizeOf(Id t) const;

    // Expressions (expressions.cpp).
    Operand expression();          // through OutEndExpression
    Operand expressionUntil(std::uint8_t end);
    Operand designator();          // OutIdent and its selections
    void postfix(std::vector<Operand>& stack, const Token& t);
    void select(Operand& op);                      // after OutField
    void subscript(Operand& op);                   // after OutSubscript
    void setValue(Operand& op, const std::vector<Operand>& args, bool all);
    void sizeAttribute(Operand& op);
    Operand valueOf(Operand op);                   // a function without arguments is called
    // Calls (calls.cpp).
    Operand call(const Operand& routine, std::vector<Operand>& args, bool hasList);
    void importsThroughCall(Id callee, const std::vector<Operand>& args,
                            const std::vector<Id>& formals);
    // Operators (operators.cpp).
    Operand binary(std::uint8_t code, Operand a, Operand b);
    Operand unary(std::uint8_t code, Operand a);
    Id addExpr(Expr&& e);
    bool isLast(Id e) const;
    void dropIfLast(Id e);
    Id literal(ExprKind kind, std::int64_t value, Id type);
    bool manifest(const Operand& op) const;        // a scalar literal
    bool manifestValue(const Operand& op) const;   // also a string, an array or set constant
    std::int64_t valueOfLiteral(const Operand& op) const;
    Operand bad();
    // The expression converted for a place of type `target`: a literal of that type for a
    // manifest value (`outOfRange` reported when it lies outside), a convert node where the
    // ranges differ; the expression unchanged after `wrongType` when the types disagree.
    Id convertTo(const Operand& op, Id target, int wrongType, int outOfRange);
    Id manifestInteger(const Operand& op, std::int64_t& value);   // reports 101

    // Declarations (declarations.cpp).
    void programUnit();
    bool declaration(ScopeKind where);
    void constDecl();
    void typeDecl();
    void varDecl();
    void collectionDecl();
    void moduleDecl(bool monitor, bool external, std::uint16_t slot);
    void routineDecl(bool function);
    void processDecl();
    void initiallyPart();
    void parameters(Id scope);
    void routineBody(Id decl, Id scope);
    void block(Id scope, bool allowImports);
    void skipDeferred(std::string_view what, std::uint8_t endCode);

    // Statements (statements.cpp).
    void statements(std::vector<Id>& list);
    bool statement(std::vector<Id>& list);
    Id addStmt(Stmt&& s);
    Stmt stmtHere(StmtKind kind);
    void assignOrCall(std::vector<Id>& list);
    void ifStmt(std::vector<Id>& list);
    void caseStmt(std::vector<Id>& list);
    void conditionStmt(std::vector<Id>& list, StmtKind kind);
    void newOrFree(std::vector<Id>& list, StmtKind kind);
    Id booleanCondition(std::uint8_t end);

    const TokenStream& stream_;
    const std::vector<std::string>& names_;
    Diagnostics& out_;
    Token current_;  // the token at the cursor, never a mark
    bool peeked_ = true;          // current_ was looked at since the last token was taken
    std::uint32_t taken_ = 0;     // the offset after the last token taken
    // The position of the marks before the cursor's token: it becomes the current position
    // (line_, file_) when that token is taken, so that what is reported after a look at the next
    // token still names the line of what was read.
    std::uint16_t markLine_ = 0;
    std::string_view markFile_;
    std::uint16_t markFileIndex_ = 0;
    std::uint16_t line_ = 0;
    std::string_view file_;
    std::uint16_t fileIndex_ = 0;

    CheckedProgram prog_;
    std::vector<std::vector<Binding>> bindings_;  // by identifier slot
    std::vector<OpenScope> open_;
    std::vector<std::uint16_t> bound_;            // the slots bound in the open scopes, in order
    std::vector<RoutineContext> routines_;
    std::unordered_map<std::uint64_t, Id> components_;  // module decl << 16 | slot -> decl
    std::unordered_map<std::string_view, std::uint16_t> fileIndexes_;
    std::unordered_map<Id, Id> pointerTypes_;           // collection decl -> its pointer type
    std::unordered_map<std::size_t, Id> stringTypes_;   // length -> packed array 1..n of char
    std::vector<Id> unresolvedForwards_;                // type decls still forward
    std::vector<Id> monitors_;                          // enclosing monitor decls
    std::unordered_map<Id, RoutineUse> uses_;           // procedure or function decl -> use
    // The operand stacks of the expressions being checked, by nesting level (1..maxNesting; 0
    // for a designator), kept from one expression to the next so that their room is reused.
    std::vector<std::vector<Operand>> operandStacks_ =
        std::vector<std::vector<Operand>>(maxNesting + 1);
    int nesting_ = 0;
    int typeNesting_ = 0;
    int exprNesting_ = 0;
    bool inInitially_ = false;
    bool checked_ = true;
    bool openBound_ = false;     // the last index type read had the bound "parameter"
};

}  // namespace semantic
