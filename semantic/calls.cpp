// Calls of procedures and functions: the entry and read-only rules, arity, each argument
// against its formal, and what a call passes on to its caller's imports.
#include <algorithm>

#include "semantic/checker.h"

namespace semantic {

// A call of a procedure or function: entry rules, arity, and each argument against its formal.
Checker::Operand Checker::call(const Operand& routine, std::vector<Operand>& args, bool hasList) {
    const Decl& d = prog_.decls[routine.decl];
    const bool function = d.kind == DeclKind::function;
    const Scope& owner = prog_.scopes[d.scope];
    if (d.exported && owner.kind == ScopeKind::monitor && insideMonitor(owner.decl))
        report(function ? 43 : 42);
    if (!function && routine.readOnly && routine.throughModule) report(18);
    Expr e;
    e.kind = ExprKind::call;
    e.decl = routine.decl;
    e.type = function ? prog_.decls[prog_.scopes[d.unit].result].type : 0;
    const std::vector<Id> formals = prog_.scopes[d.unit].formals;
    if (!hasList && !formals.empty()) {
        report(76);
    } else if (args.size() < formals.size()) {
        report(129);
    } else if (args.size() > formals.size()) {
        report(131);
    } else {
        for (std::size_t i = 0; i < formals.size(); ++i) {
            const Decl& f = prog_.decls[formals[i]];
            const Operand& a = args[i];
            if (a.kind == Operand::Kind::bad) continue;
            if (f.storage == Storage::varParameter) {
                if (!a.variable) report(a.constant || manifest(a) ? 48 : 113);
                else if (a.readOnly) report(19);
                else if (!equivalent(f.type, prog_.exprs[a.expr].type)) report(141);
                else if (a.packedElement)
                    notSupported("Passing an element of a packed array or record by reference");
                e.args.push_back(a.expr);
            } else {
                e.args.push_back(convertTo(a, f.type, 71, 135));
            }
        }
        importsThroughCall(routine.decl, args, formals);
    }
    Operand result{Operand::Kind::value, addExpr(std::move(e))};
    return result;
}

// What a call passes on to the caller's imports, and the cases the overlap and transitive
// import analyses will judge, refused until they exist: a function reaching a var import
// through the routines it calls, one variable passed to two var formals, a variable passed to
// a var formal of a routine that imports it.
void Checker::importsThroughCall(Id callee, const std::vector<Operand>& args,
                                 const std::vector<Id>& formals) {
    const auto found = uses_.find(callee);
    const RoutineUse* use = found == uses_.end() ? nullptr : &found->second;
    std::vector<Id> references;
    for (std::size_t i = 0; i < formals.size(); ++i)
        if (prog_.decls[formals[i]].storage == Storage::varParameter && args[i].variable &&
            args[i].decl != none)
            references.push_back(args[i].decl);
    for (std::size_t i = 0; i < references.size(); ++i) {
        if (std::find(references.begin() + static_cast<std::ptrdiff_t>(i) + 1, references.end(),
                      references[i]) != references.end()) {
            notSupported("Passing one variable to two var formals");
            break;
        }
    }
    if (use != nullptr) {
        for (Id r : references)
            if (std::find(use->imports.begin(), use->imports.end(), r) != use->imports.end()) {
                notSupported("Passing a variable to a var formal of a routine that imports it");
                break;
            }
    }
    if (use == nullptr || routines_.empty()) return;
    const RoutineContext& caller = routines_.back();
    if (caller.function && use->varImport != none)
        notSupported("A function calling a routine that imports a symbol var");
    const Id callerDecl = prog_.scopes[caller.scope].decl;
    const ScopeKind kind = prog_.scopes[caller.scope].kind;
    if (callerDecl == none || callerDecl == callee ||
        (kind != ScopeKind::procedure && kind != ScopeKind::function))
        return;
    const std::vector<Id> passed = use->imports;  // uses_ may grow below
    const Id var = use->varImport;
    RoutineUse& own = uses_[callerDecl];
    own.imports.insert(own.imports.end(), passed.begin(), passed.end());
    if (own.varImport == none) own.varImport = var;
}

}  // namespace semantic
