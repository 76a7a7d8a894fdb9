// Declarations: the compilation unit, constants, types, variables, collections, modules and
// monitors with their initially parts and processes, procedures and functions.
#include <algorithm>

#include "lexgram/outtokens.h"
#include "platform/dos/largepages.h"
#include "semantic/checker.h"

namespace semantic {

namespace O = lexgram::OutToken;

namespace {

// Builds one entry of the standard type table. The bounds are inclusive and the size is in bytes:
// signedint runs from -32768 to 32767 in 2. The error and condition entries have no values, so
// their bounds are both 0.
Type standard(TypeKind kind, const char* name, std::int64_t low, std::int64_t high, std::int32_t size) {
    Type t;
    t.kind = kind;
    t.name = name;
    t.low = low;
    t.high = high;
    t.size = size;
    return t;
}

}  // namespace

// Sets up the type table and the tree's storage, then reads the whole stream as one program scope.
// The tables are filled before the first token is read, because declarations and literals refer to
// standard types by their index.
CheckedProgram Checker::run() {
    // In the order of StandardType.
    prog_.types = {
        standard(TypeKind::error, "error", 0, 0, 0),
        standard(TypeKind::integer, "signedint", -32768, 32767, 2),
        standard(TypeKind::integer, "unsignedint", 0, 65535, 2),
        standard(TypeKind::integer, "shortint", -128, 127, 1),
        standard(TypeKind::integer, "longint", -2147483648LL, 2147483647LL, 4),
        standard(TypeKind::integer, "storageunit", 0, 255, 1),
        standard(TypeKind::boolean, "boolean", 0, 1, 1),
        standard(TypeKind::charType, "char", 0, 255, 1),
        standard(TypeKind::integer, "integer", -2147483648LL, 2147483647LL, 4),
        standard(TypeKind::condition, "condition", 0, 0, 2),
        standard(TypeKind::priorityCondition, "priority condition", 0, 0, 2),
    };
    // A StandardType value cast to Id is used directly as an index into this table, and typeDecl
    // takes every index below standardTypeCount for a standard type. A new entry must therefore
    // change the enumeration, the table and this count together.
    static_assert(standardTypeCount == 11);
    // Room for the tree at once, on large pages where the system has them: about one node in
    // five stream bytes, one statement in 32, one declaration in 62 and one scope in 210.
    prog_.exprs.reserve(stream_.size() / 4);
    // The divisors leave slack over the measured ratios: a stream of 64000 bytes gets room for
    // 4000 statements where about 2000 are expected. A denser stream only makes the vector grow,
    // which moves it off the block advised below.
    prog_.stmts.reserve(stream_.size() / 16);
    prog_.decls.reserve(stream_.size() / 32);
    prog_.scopes.reserve(stream_.size() / 100);
    // The advice has to follow the reserve calls, since only then does data() point at the final
    // block. It covers the capacity, because the size is still 0 here.
    dos::adviseLargePages(prog_.exprs.data(), prog_.exprs.capacity() * sizeof(Expr));
    dos::adviseLargePages(prog_.stmts.data(), prog_.stmts.capacity() * sizeof(Stmt));
    dos::adviseLargePages(prog_.decls.data(), prog_.decls.capacity() * sizeof(Decl));
    dos::adviseLargePages(prog_.scopes.data(), prog_.scopes.capacity() * sizeof(Scope));
    advance(0);
    openScope(ScopeKind::program, none, true);
    programUnit();
    closeScope();
    // The result is moved out of the member, which would otherwise be copied, so a Checker serves
    // for one run.
    return std::move(prog_);
}

// Program: { declaration } OutEndProgram.
void Checker::programUnit() {
    // The loop stops at the first token that starts no declaration at this level; whatever it is,
    // only OutEndProgram is accepted there.
    while (declaration(ScopeKind::program)) {
    }
    if (peek().code != O::OutEndProgram) damaged();
}

// One declaration of any list; false (nothing read) when the token starts none.
bool Checker::declaration(ScopeKind where) {
    // Remembers where the declaration table ends, so that the pervasive case can mark everything
    // appended after this point, including any entries made while a type is read, and not just the
    // last one.
    const std::size_t before = prog_.decls.size();
    switch (peek().code) {
    case O::OutConst: next(); constDecl(); return true;
    case O::OutType: next(); typeDecl(); return true;
    case O::OutPervasive: {
        next();
        if (accept(O::OutConst)) constDecl();
        else if (accept(O::OutType)) typeDecl();
        else damaged();
        for (std::size_t i = before; i < prog_.decls.size(); ++i) prog_.decls[i].pervasive = true;
        return true;
    }
    case O::OutModule: moduleDecl(false, false, next().word); return true;
    case O::OutMonitor: moduleDecl(true, false, next().word); return true;
    // The form is reported as unsupported but still read in full as an ordinary module or monitor,
    // so that its names get declared and the token stream stays in step.
    case O::OutExternal: {
        next();
        const Token& t = next();
        if (t.code != O::OutModule && t.code != O::OutMonitor) damaged();
        notSupported("An external module or monitor");
        moduleDecl(t.code == O::OutMonitor, true, t.word);
        return true;
    }
    case O::OutProcedure: next(); routineDecl(false); return true;
    case O::OutFunction: next(); routineDecl(true); return true;
    case O::OutVar: next(); varDecl(); return true;
    case O::OutCollection: next(); collectionDecl(); return true;
    // Only the register property is given up: after the report the rest is declared as a normal
    // variable.
    case O::OutRegister:
        next();
        notSupported("A register variable");
        expect(O::OutVar);
        varDecl();
        return true;
    // Reads over the heading without declaring anything: the name, one token, OutReturns and one
    // more token.
    case O::OutConverter: {
        next();
        notSupported("A converter");
        expectIdent();
        next();
        expect(O::OutReturns);
        next();
        return true;
    }
    case O::OutBind: next(); skipDeferred("bind", O::OutEndBind); return true;
    case O::OutAssert: {
        // At the top level an assert is refused unread. The false result ends the loop in
        // programUnit, which then finds a token other than OutEndProgram.
        if (where == ScopeKind::program) return false;
        std::vector<Id> assertion;
        statement(assertion);
        // The scope is looked up after the statement has been read, not before, because reading it
        // may grow the scope table and leave an earlier reference dangling.
        std::vector<Id>& body = prog_.scopes[open_.back().scope].body;
        body.insert(body.end(), assertion.begin(), assertion.end());
        return true;
    }
    case O::OutProcess:
        // A process is accepted only directly in a module; an initially part, below, also in a
        // monitor. Elsewhere the token is left unread for the caller to deal with.
        if (where != ScopeKind::module) return false;
        next();
        processDecl();
        return true;
    case O::OutInitially:
        if (where != ScopeKind::module && where != ScopeKind::monitor) return false;
        next();
        initiallyPart();
        return true;
    default: return false;
    }
}

// Reports the construct once, then discards its tokens up to and including endCode. Looking ahead
// for OutEndProgram keeps a stream without the end code from being read past its end.
void Checker::skipDeferred(std::string_view what, std::uint8_t endCode) {
    notSupported(what);
    while (next().code != endCode)
        if (peek().code == O::OutEndProgram) damaged();
}

// ConstDecl: OutConst OutIdent ( expression | OutConstType TypeSpec ( OutConstList
// { expression } OutEndConstList | expression ) ). A constant whose value is not manifest needs
// a type and may not stand at the top level.
void Checker::constDecl() {
    // The name is declared only at the end, after its type and value have been read, so it is not
    // yet bound while they are.
    const std::uint16_t slot = expectIdent();
    const ScopeKind where = prog_.scopes[open_.back().scope].kind;
    const bool topLevel = where == ScopeKind::program;
    Id constType = none;
    Id value = none;
    bool isManifest = false;
    if (accept(O::OutConstType)) {
        constType = typeSpec();
        if (accept(O::OutConstList)) {
            Expr list;
            list.kind = ExprKind::constList;
            list.type = constType;
            std::vector<Operand> elements;
            while (!accept(O::OutEndConstList)) elements.push_back(expression());
            // An error type gets no further report here. Its elements have been read already,
            // which keeps the stream in step, and the list stays empty.
            const Type& t = type(constType);
            if (isError(constType)) {
            } else if (t.kind == TypeKind::array && !t.openBound) {
                // Both bounds belong to the index range: for 1 .. 3 the count is 3 - 1 + 1 = 3, so
                // two elements give code 130 and four give 132. The elements read are counted, not
                // those converted, so a bad element does not cause a count error as well.
                const std::int64_t count = highOf(t.index) - lowOf(t.index) + 1;
                if (static_cast<std::int64_t>(elements.size()) < count) report(130);
                else if (static_cast<std::int64_t>(elements.size()) > count) report(132);
                const Id element = t.element;
                for (const Operand& e : elements) {
                    if (e.kind == Operand::Kind::bad) continue;
                    // Each element must be known now, since the list as a whole is recorded as
                    // manifest. One that is not is reported and left out, and the rest are still
                    // checked.
                    if (!manifestValue(e)) {
                        report(101);
                        continue;
                    }
                    list.args.push_back(convertTo(e, element, 61, 40));
                }
            } else {
                report(81);
            }
            value = addExpr(std::move(list));
            isManifest = true;
        } else {
            const Operand v = expression();
            if (v.kind != Operand::Kind::bad) {
                // The conversion may retype the literal in place, but its node stays a literal, so
                // asking afterwards whether v is manifest gives the same answer. A value outside
                // the type's range gives code 40, a wrong type 64.
                value = convertTo(v, constType, 64, 40);
                isManifest = manifestValue(v);
                if (!isManifest && topLevel) report(100);
            }
        }
    } else {
        const Operand v = expression();
        if (v.kind != Operand::Kind::bad) {
            value = v.expr;
            constType = prog_.exprs[v.expr].type;
            isManifest = manifestValue(v);
            // Without a written type the value must be manifest: the failure is code 100 at the
            // top level and 102 in an inner scope. With a type, only the top level demands it.
            if (!isManifest) report(topLevel ? 100 : 102);
        }
    }
    // After a bad value no type is known, and the constant gets type 0, the error entry of the
    // table. It is declared all the same, so that later uses of the name find it.
    const Id d = declare(DeclKind::constant, slot, constType == none ? 0 : constType);
    prog_.decls[d].value = value;
    prog_.decls[d].manifest = isManifest;
}

// TypeDecl: OutType OutIdent ( OutForward | TypeSpec ). A forward type is completed by a later
// declaration of the same name in the same scope.
void Checker::typeDecl() {
    const std::uint16_t slot = expectIdent();
    Id forward = none;
    // The innermost binding counts only if it was made at the current depth. The same name in an
    // outer scope is a different type, and a new declaration here must not complete it.
    if (slot < bindings_.size() && !bindings_[slot].empty() &&
        bindings_[slot].back().depth == open_.size() - 1) {
        const Id earlier = bindings_[slot].back().decl;
        if (std::find(unresolvedForwards_.begin(), unresolvedForwards_.end(), earlier) !=
            unresolvedForwards_.end())
            forward = earlier;
    }
    if (accept(O::OutForward)) {
        // A repeated forward is reported and adds nothing, so the first placeholder stays the one
        // to be completed.
        if (forward != none) {
            report(51);
            return;
        }
        // The placeholder already has its own type index, which other types can refer to before
        // the real definition is known.
        Type placeholder;
        placeholder.name = slot < names_.size() ? names_[slot] : std::string();
        const Id d = declare(DeclKind::type, slot, newType(std::move(placeholder)));
        unresolvedForwards_.push_back(d);
        return;
    }
    const Id t = typeSpec();
    if (forward != none) {
        std::erase(unresolvedForwards_, forward);
        // The definition is written over the placeholder's entry, so every index handed out
        // earlier now reaches the completed type and no second declaration is made. It is copied,
        // not moved out, because t may be a standard type or another named type, which must stay
        // intact under its own name.
        Type completed = type(t);
        completed.name = prog_.decls[forward].name;
        prog_.types[prog_.decls[forward].type] = std::move(completed);
        return;
    }
    // Names only a type made by this declaration. A declaration that just renames integer or
    // another named type keeps the name already there, and a standard type is left untouched.
    if (t >= standardTypeCount && prog_.types[t].name.empty())
        prog_.types[t].name = slot < names_.size() ? names_[slot] : std::string();
    declare(DeclKind::type, slot, t);
}

// VarRest and VarAt: OutVar OutIdent [ OutAt expression ] TypeSpec [ OutInitialValue
// expression ].
void Checker::varDecl() {
    const std::uint16_t slot = expectIdent();
    // The address is read and dropped after the report, which leaves the reader at the type.
    if (accept(O::OutAt)) {
        notSupported("A variable at an address");
        expression();
    }
    const Id t = typeSpec();
    Id initial = none;
    if (accept(O::OutInitialValue)) {
        const Operand v = expression();
        // The initial value is converted to the variable's type: code 65 for a wrong type, 73 for
        // a manifest value out of range. A bad value has been reported before and counts as no
        // initial value.
        if (v.kind != Operand::Kind::bad) initial = convertTo(v, t, 65, 73);
    }
    const Id d = declare(DeclKind::variable, slot, t);
    prog_.decls[d].storage = variableStorage();
    prog_.decls[d].value = initial;
}

// CollectionDecl: OutCollection OutIdent TypeSpec. Its element type may still be forward.
void Checker::collectionDecl() {
    const std::uint16_t slot = expectIdent();
    Id element = none;
    // Two tokens are looked at: a name not followed by OutField is a plain type name, resolved
    // here by taking the declaration's type index as it stands. For a forward type that is the
    // placeholder, which typeDecl later fills in place. A name with a selection goes through
    // typeSpec.
    if (peek().code == O::OutIdent && stream_.at(current_.next).code != O::OutField) {
        const std::uint16_t name = next().word;
        const Binding* b = lookup(name, true);
        if (b != nullptr && prog_.decls[b->decl].kind == DeclKind::type) element = prog_.decls[b->decl].type;
        else if (b != nullptr) report(79);
    } else {
        element = typeSpec();
    }
    // If no element type was found, the collection gets type 0, the error type, and is still
    // declared.
    const Id d = declare(DeclKind::collection, slot, element == none ? 0 : element);
    prog_.decls[d].storage = variableStorage();
}

// ModuleDef, MonitorDef and their external forms: (the slot after OutModule) OutNameText [ imports ]
// [ exports ] [ checked ] { declaration } [ initially ] { process } OutEndModule/OutEndMonitor.
void Checker::moduleDecl(bool monitor, bool external, std::uint16_t slot) {
    expect(O::OutNameText);
    // Declared before its scope is opened, so the name belongs to the surrounding scope. The
    // scope's index is added to the declaration once it exists.
    const Id d = declare(monitor ? DeclKind::monitor : DeclKind::module, slot, none);
    prog_.decls[d].external = external;
    const ScopeKind kind = monitor ? ScopeKind::monitor : ScopeKind::module;
    const Id scope = openScope(kind, d, false);
    prog_.decls[d].unit = scope;
    // The stack of monitors being read; the entry is popped at the end of the same call, so nested
    // monitors come off in the right order.
    if (monitor) monitors_.push_back(d);
    if (accept(O::OutImports)) importItems(scope);
    // The scope is marked closed only once its imports have been read, and both records of it, the
    // lasting one and the one on the open stack, must agree.
    prog_.scopes[scope].closed = true;
    open_.back().closed = true;
    std::vector<std::uint16_t> exported;
    Position exportsAt = here();
    if (accept(O::OutExports)) {
        // The position of the export list is kept, because the list is settled only after the body
        // and its errors belong at this place in the text.
        exportsAt = here();
        exportItems(exported);
    }
    if (accept(O::OutChecked)) checked_ = true;
    else if (accept(O::OutNotChecked)) checked_ = false;
    prog_.scopes[scope].checked = checked_;
    while (declaration(kind)) {
    }
    if (!accept(monitor ? O::OutEndMonitor : O::OutEndModule)) damaged();
    // Settled after the declarations, which the exported names refer to, and before closeScope,
    // while the scope is still the current one.
    settleExports(scope, exported, exportsAt);
    if (monitor) monitors_.pop_back();
    closeScope();
}

// ProcessDef: OutProcess OutIdent [ OutProcessArgument expression ] Block EndName.
void Checker::processDecl() {
    const std::uint16_t slot = expectIdent();
    // Taken before openScope makes the process's own scope the innermost one; the process has to
    // be listed with its module.
    const Id module = open_.back().scope;
    Operand memory;
    bool hasMemory = false;
    if (accept(O::OutProcessArgument)) {
        memory = expression();
        hasMemory = true;
    }
    const Id d = declare(DeclKind::process, slot, none);
    prog_.scopes[module].processes.push_back(d);
    const Id scope = openScope(ScopeKind::process, d, false);
    prog_.decls[d].unit = scope;
    if (hasMemory && memory.kind != Operand::Kind::bad) {
        if (!isInteger(prog_.exprs[memory.expr].type)) {
            report(97);
        } else {
            std::int64_t bytes = 0;
            // A value that is not manifest has been reported with code 101 by manifestInteger,
            // which then returns the error type and leaves bytes at 0. The accepted range is 1 to
            // 65535: 0 or 65536 gives code 40.
            if (!isError(manifestInteger(memory, bytes))) {
                if (bytes < 1 || bytes > 65535) report(40);
                prog_.scopes[scope].memory = memory.expr;
                prog_.scopes[scope].memoryBytes = bytes;
            }
        }
    }
    // The depth stored is the index of the scope just opened. The context must be pushed after
    // openScope and popped before closeScope, as in the other two places that push one.
    routines_.push_back(RoutineContext{scope, static_cast<std::uint32_t>(open_.size() - 1), false, 0});
    block(scope, true);
    expect(O::OutEndName);
    // The name after the end must be the slot of the heading; a different one gives code 27 and
    // changes nothing else.
    if (expectIdent() != slot) report(27);
    routines_.pop_back();
    closeScope();
}

// Initially: OutInitially Block, run once when the module or monitor starts.
void Checker::initiallyPart() {
    const Id module = open_.back().scope;
    const Id scope = openScope(ScopeKind::initially, none, false);
    prog_.scopes[module].initially = scope;
    routines_.push_back(RoutineContext{scope, static_cast<std::uint32_t>(open_.size() - 1), false, 0});
    // The old value is put back instead of false, so that the flag is right again if this part
    // lies inside another initially part.
    const bool outer = inInitially_;
    inInitially_ = true;
    block(scope, true);
    inInitially_ = outer;
    routines_.pop_back();
    closeScope();
}

// ProcedureHeading / FunctionHeading and RoutineBody: OutIdent OutNameText [ parameters ]
// [ OutReturns OutIdent ResultType ] ( OutExternal | Block EndName ).
void Checker::routineDecl(bool function) {
    const std::uint16_t slot = expectIdent();
    expect(O::OutNameText);
    // The routine is declared before its parameters and body are read, so its name is already
    // bound inside them. A function's type is filled in later, once the result type is known.
    const Id d = declare(function ? DeclKind::function : DeclKind::procedure, slot, none);
    const Id scope = openScope(function ? ScopeKind::function : ScopeKind::procedure, d, false);
    prog_.decls[d].unit = scope;
    routines_.push_back(RoutineContext{scope, static_cast<std::uint32_t>(open_.size() - 1), function, 0});
    if (accept(O::OutParameters)) parameters(scope);
    if (function) {
        expect(O::OutReturns);
        const std::uint16_t resultSlot = expectIdent();
        const Id resultType = typeSpec();
        // Only scalar results are allowed. An error type is passed over, as it stands for a fault
        // reported before.
        if (!isError(resultType) && !isScalar(resultType)) report(107);
        // The result's name only names the result: it is not a variable of the body, so it is
        // declared without a binding.
        const Id r = newDecl(DeclKind::result, resultSlot, resultType);
        prog_.decls[r].storage = Storage::local;
        prog_.scopes[scope].result = r;
        prog_.decls[d].type = resultType;
    }
    if (accept(O::OutExternal)) {
        prog_.decls[d].external = true;
    } else {
        block(scope, true);
        expect(O::OutEndName);
        if (expectIdent() != slot) report(27);
    }
    // The uses gathered for this routine are turned into a sorted list without duplicates. The
    // sort must come first, since unique drops only neighbouring equals: 7, 3, 7 becomes 3, 7, 7
    // and then 3, 7.
    if (const auto use = uses_.find(d); use != uses_.end()) {
        std::vector<Id>& imports = use->second.imports;
        std::sort(imports.begin(), imports.end());
        imports.erase(std::unique(imports.begin(), imports.end()), imports.end());
    }
    routines_.pop_back();
    closeScope();
}

// Parameters: { [ OutVar ] OutIdent ParameterType } OutEndParameters.
void Checker::parameters(Id scope) {
    const bool function = prog_.scopes[scope].kind == ScopeKind::function;
    while (!accept(O::OutEndParameters)) {
        const bool var = accept(O::OutVar);
        const std::uint16_t slot = expectIdent();
        // Type 0 is the error type; it remains for a universal formal, which is thus still
        // declared and counted among the formals.
        Id t = 0;
        if (accept(O::OutArray)) {
            t = arrayType(false, true);
        } else if (accept(O::OutPacked)) {
            if (accept(O::OutArray)) t = arrayType(true, true);
            else if (accept(O::OutRecord)) t = recordType(true);
            else t = typeSpec();
        } else if (accept(O::OutUniversal)) {
            notSupported("A universal formal");
        } else {
            t = typeSpec();
        }
        // A var parameter of a function gives code 28, but is kept in the list so that the number
        // and order of formals stay as written.
        if (var && function) report(28);
        const Id p = declare(DeclKind::variable, slot, t);
        prog_.decls[p].storage = var ? Storage::varParameter : Storage::valueParameter;
        prog_.scopes[scope].formals.push_back(p);
    }
}

// Block: [ imports ] OutBegin [ checked ] { declaration } { statement } OutEnd.
void Checker::block(Id scope, bool allowImports) {
    if (allowImports && accept(O::OutImports)) importItems(scope);
    expect(O::OutBegin);
    if (accept(O::OutChecked)) checked_ = true;
    else if (accept(O::OutNotChecked)) checked_ = false;
    prog_.scopes[scope].checked = checked_;
    // An assert among the statements is read as a declaration, which puts it in the scope's
    // body at once: the statements before it go there first, so the body keeps the text's order.
    // (The scope table may grow while a statement is read, so the body is reached afresh.)
    std::vector<Id> body;
    // Moves the pending statements into the scope. For S1, assert, S2 the next round stores S1
    // before the assert is read and adds itself, giving S1, assert, S2.
    const auto keep = [&] {
        std::vector<Id>& own = prog_.scopes[scope].body;
        own.insert(own.end(), body.begin(), body.end());
        body.clear();
    };
    for (;;) {
        keep();
        // A declaration is tried first at every step, so declarations and statements may
        // alternate. The block ends at the first token that starts neither, which has to be
        // OutEnd.
        if (declaration(ScopeKind::block)) continue;
        if (!statement(body)) break;
    }
    keep();
    expect(O::OutEnd);
}

}  // namespace semantic
