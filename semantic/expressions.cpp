// Expressions: the postfix token sequence evaluated on a stack of operands. Each operator
// checks its operands' types, folds manifest operands to a literal (in 32-bit arithmetic:
// "div" truncates toward zero, "mod" takes the dividend's sign) and otherwise builds its node.
// Designators (a name with its selections, subscripts and attributes) are operations on the
// top of the same stack.
#include <algorithm>
#include <limits>

#include "lexgram/outtokens.h"
#include "semantic/checker.h"

namespace semantic {

namespace O = lexgram::OutToken;

namespace {

constexpr std::int64_t int32Low = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32High = std::numeric_limits<std::int32_t>::max();

bool isLiteralKind(ExprKind k) {
    return k == ExprKind::integerLiteral || k == ExprKind::booleanLiteral ||
           k == ExprKind::charLiteral;
}

}  // namespace

Id Checker::addExpr(Expr e) {
    e.checked = e.checked && checked_;
    prog_.exprs.push_back(std::move(e));
    return static_cast<Id>(prog_.exprs.size() - 1);
}

Id Checker::literal(ExprKind kind, std::int64_t value, Id t) {
    Expr e;
    e.kind = kind;
    e.value = value;
    e.type = t;
    return addExpr(std::move(e));
}

Checker::Operand Checker::bad() { return Operand{}; }

// Folding leaves its operands unused; when they are the newest nodes they are taken back, so
// that manifest expressions leave only their value in the tree.
bool Checker::isLast(Id e) const { return e >= 0 && static_cast<std::size_t>(e) + 1 == prog_.exprs.size(); }
void Checker::dropIfLast(Id e) {
    if (isLast(e)) prog_.exprs.pop_back();
}

bool Checker::manifest(const Operand& op) const {
    return op.kind == Operand::Kind::value && op.expr != none &&
           isLiteralKind(prog_.exprs[op.expr].kind);
}

bool Checker::manifestValue(const Operand& op) const {
    if (manifest(op)) return true;
    if (op.kind != Operand::Kind::value || op.expr == none) return false;
    const Expr& e = prog_.exprs[op.expr];
    if (e.kind == ExprKind::stringLiteral) return true;
    if (e.kind != ExprKind::constList) return false;
    for (Id a : e.args)
        if (!isLiteralKind(prog_.exprs[a].kind) && prog_.exprs[a].kind != ExprKind::stringLiteral &&
            prog_.exprs[a].kind != ExprKind::constList)
            return false;
    return true;
}

std::int64_t Checker::valueOfLiteral(const Operand& op) const { return prog_.exprs[op.expr].value; }

Id Checker::manifestInteger(const Operand& op, std::int64_t& value) {
    if (op.kind == Operand::Kind::bad) return 0;
    if (!manifest(op)) {
        report(101);
        return 0;
    }
    value = valueOfLiteral(op);
    return prog_.exprs[op.expr].type;
}

Checker::Operand Checker::expression() { return valueOf(expressionUntil(O::OutEndExpression)); }

Checker::Operand Checker::expressionUntil(std::uint8_t end) {
    deeper(exprNesting_, 164);
    std::vector<Operand> stack;
    for (;;) {
        const Token& t = next();
        if (t.code == end) break;
        if (t.code == O::OutEndProgram) damaged();
        postfix(stack, t);
    }
    if (stack.size() != 1) damaged();
    --exprNesting_;
    return stack.back();
}

Checker::Operand Checker::designator() {
    std::vector<Operand> stack;
    postfix(stack, next());
    if (stack.size() != 1) damaged();
    for (;;) {
        const std::uint8_t c = peek().code;
        if (c != O::OutField && c != O::OutSubscript && c != O::OutSizeAttr &&
            c != O::OutAddressAttr && c != O::OutNilAttr)
            break;
        postfix(stack, next());
    }
    return stack.back();
}

void Checker::postfix(std::vector<Operand>& stack, const Token& t) {
    auto top = [&]() -> Operand& {
        if (stack.empty()) damaged();
        return stack.back();
    };
    switch (t.code) {
    case O::OutIdent: stack.push_back(nameOperand(t.word)); break;
    case O::OutInteger:
        stack.push_back(Operand{Operand::Kind::value,
                                literal(ExprKind::integerLiteral, t.value,
                                        static_cast<Id>(StandardType::integer))});
        break;
    case O::OutCharLit:
        stack.push_back(Operand{Operand::Kind::value,
                                literal(ExprKind::charLiteral, t.word,
                                        static_cast<Id>(StandardType::charType))});
        break;
    case O::OutTrue: case O::OutFalse:
        stack.push_back(Operand{Operand::Kind::value,
                                literal(ExprKind::booleanLiteral, t.code == O::OutTrue ? 1 : 0,
                                        static_cast<Id>(StandardType::boolean))});
        break;
    case O::OutString: {
        Expr e;
        e.kind = ExprKind::stringLiteral;
        e.text = std::string(stream_.text(t));
        e.type = stringType(e.text.size());
        Operand op{Operand::Kind::value, addExpr(std::move(e))};
        op.constant = true;
        stack.push_back(op);
        break;
    }
    case O::OutSignedInt: case O::OutUnsignedInt: case O::OutLongInt: case O::OutShortInt:
    case O::OutBoolean: case O::OutStorageUnit: case O::OutCharType: {
        Operand op;
        op.kind = Operand::Kind::typeName;
        switch (t.code) {
        case O::OutSignedInt: op.type = static_cast<Id>(StandardType::signedint); break;
        case O::OutUnsignedInt: op.type = static_cast<Id>(StandardType::unsignedint); break;
        case O::OutLongInt: op.type = static_cast<Id>(StandardType::longint); break;
        case O::OutShortInt: op.type = static_cast<Id>(StandardType::shortint); break;
        case O::OutBoolean: op.type = static_cast<Id>(StandardType::boolean); break;
        case O::OutStorageUnit: op.type = static_cast<Id>(StandardType::storageunit); break;
        default: op.type = static_cast<Id>(StandardType::charType); break;
        }
        stack.push_back(op);
        break;
    }
    case O::OutAddressType:
        notSupported("addresstype");
        stack.push_back(bad());
        break;
    case O::OutField: select(top()); break;
    case O::OutSubscript: subscript(top()); break;
    case O::OutSizeAttr: sizeAttribute(top()); break;
    case O::OutAddressAttr:
        notSupported(".address");
        top() = bad();
        break;
    case O::OutNilAttr: {
        Operand& c = top();
        if (c.kind == Operand::Kind::collection) {
            Expr e;
            e.kind = ExprKind::nilPointer;
            e.decl = c.decl;
            e.type = pointerType(c.decl);
            c = Operand{Operand::Kind::value, addExpr(std::move(e))};
        } else {
            if (c.kind != Operand::Kind::bad) report(85);
            c = bad();
        }
        break;
    }
    case O::OutNegate: case O::OutNot: case O::OutOrd: case O::OutChr: case O::OutLong:
    case O::OutEmpty: top() = unary(t.code, top()); break;
    case O::OutAdd: case O::OutSubtract: case O::OutMultiply: case O::OutDiv: case O::OutMod:
    case O::OutAnd: case O::OutOr: case O::OutImplies: case O::OutEqual: case O::OutNotEqual:
    case O::OutLess: case O::OutLessEqual: case O::OutGreater: case O::OutGreaterEqual:
    case O::OutIn: case O::OutNotIn: {
        if (stack.size() < 2) damaged();
        Operand b = stack.back();
        stack.pop_back();
        stack.back() = binary(t.code, stack.back(), b);
        break;
    }
    case O::OutAndLeft: case O::OutOrLeft: case O::OutRelationLeft: case O::OutImpliesLeft:
    case O::OutParen: case O::OutEndParen: break;
    case O::OutAll:
        report(59);
        stack.push_back(bad());
        break;
    default: damaged();
    }
}

// After OutField: a module's exported component, or a record's field.
void Checker::select(Operand& op) {
    const std::uint16_t slot = expectIdent();
    if (op.kind == Operand::Kind::bad) return;
    if (op.kind == Operand::Kind::module) {
        const auto found = components_.find((static_cast<std::uint64_t>(op.decl) << 16) | slot);
        if (found == components_.end() || !prog_.decls[found->second].exported) {
            reportName(33, slot);
            op = bad();
            return;
        }
        const Id component = found->second;
        const DeclKind k = prog_.decls[component].kind;
        // Outside its module an exported variable is read-only.
        op = declOperand(component, op.readOnly || k == DeclKind::variable);
        op.throughModule = true;
        return;
    }
    if (op.kind == Operand::Kind::value && isError(prog_.exprs[op.expr].type)) {
        op = bad();
        return;
    }
    if (op.kind != Operand::Kind::value || type(prog_.exprs[op.expr].type).kind != TypeKind::record) {
        report(105);
        op = bad();
        return;
    }
    const Id recordType = prog_.exprs[op.expr].type;
    const std::vector<Field>& fields = type(recordType).fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].slot != slot) continue;
        Expr e;
        e.kind = ExprKind::field;
        e.left = op.expr;
        e.field = static_cast<std::int32_t>(i);
        e.type = fields[i].type;
        op.expr = addExpr(std::move(e));
        op.packedElement = type(recordType).packed;
        return;
    }
    reportName(35, slot);
    op = bad();
}

// After OutSubscript: the arguments up to OutEndSubscript, applied to a routine (a call), a
// collection (its element), an array (a(i, j) is a(i)(j)) or a set type (the set value S(...),
// S() or S(all)).
void Checker::subscript(Operand& op) {
    std::vector<Operand> args;
    bool all = false;
    while (!accept(O::OutEndSubscript)) {
        if (accept(O::OutAll)) {
            expect(O::OutEndExpression);
            all = true;
            continue;
        }
        args.push_back(expression());
    }
    const bool setType = op.kind == Operand::Kind::typeName && !isError(op.type) &&
                         type(op.type).kind == TypeKind::set;
    if (all && (!setType || !args.empty())) {
        report(59);
        op = bad();
        return;
    }
    switch (op.kind) {
    case Operand::Kind::bad: return;
    case Operand::Kind::routine: op = call(op, args, true); return;
    case Operand::Kind::typeName: {
        if (!setType) {
            if (!isError(op.type)) report(92);
            op = bad();
            return;
        }
        setValue(op, args, all);
        return;
    }
    case Operand::Kind::collection: {
        const Id pointer = pointerType(op.decl);
        if (args.size() != 1) {
            report(133);
            op = bad();
            return;
        }
        if (args[0].kind == Operand::Kind::bad) {
            op = bad();
            return;
        }
        if (!equivalent(pointer, prog_.exprs[args[0].expr].type)) {
            report(140);
            op = bad();
            return;
        }
        Expr e;
        e.kind = ExprKind::element;
        e.decl = op.decl;
        e.left = args[0].expr;
        e.type = prog_.decls[op.decl].type;
        Operand element{Operand::Kind::value, addExpr(std::move(e))};
        element.decl = op.decl;
        element.variable = true;
        element.readOnly = op.readOnly;
        op = element;
        return;
    }
    case Operand::Kind::value: {
        if (isError(prog_.exprs[op.expr].type)) {
            op = bad();
            return;
        }
        if (type(prog_.exprs[op.expr].type).kind != TypeKind::array) {
            report(58);
            op = bad();
            return;
        }
        if (args.empty()) {
            report(133);
            op = bad();
            return;
        }
        for (const Operand& index : args) {
            const Id arrayType = prog_.exprs[op.expr].type;
            if (isError(arrayType)) {
                op = bad();
                return;
            }
            if (type(arrayType).kind != TypeKind::array) {
                report(133);
                op = bad();
                return;
            }
            if (index.kind == Operand::Kind::bad) {
                op = bad();
                return;
            }
            const Type& a = type(arrayType);
            Id at = index.expr;
            if (a.openBound) {
                if (!compatible(a.index, prog_.exprs[at].type)) report(70);
            } else {
                at = convertTo(index, a.index, 70, 127);
            }
            Expr e;
            e.kind = ExprKind::subscript;
            e.left = op.expr;
            e.args.push_back(at);
            e.type = a.element;
            op.packedElement = a.packed;
            op.expr = addExpr(std::move(e));
        }
        return;
    }
    default:
        report(58);
        op = bad();
        return;
    }
}

// A set value S(e, ...): each element an integer in the set's range. Manifest elements give a
// manifest set, a list of literals; S(all) lists the whole range.
void Checker::setValue(Operand& op, const std::vector<Operand>& args, bool all) {
    const Id setType = op.type;
    const Id base = type(setType).base;
    Expr list;
    list.kind = ExprKind::constList;
    list.type = setType;
    if (all && !isError(base)) {
        for (std::int64_t v = lowOf(base); v <= highOf(base); ++v)
            list.args.push_back(literal(ExprKind::integerLiteral, v, base));
    }
    for (const Operand& e : args) {
        if (e.kind == Operand::Kind::bad) continue;
        if (!isInteger(prog_.exprs[e.expr].type)) {
            report(68);
            continue;
        }
        if (isError(base)) continue;
        list.args.push_back(convertTo(e, base, 68, 126));
    }
    op = Operand{Operand::Kind::value, addExpr(std::move(list))};
}

void Checker::sizeAttribute(Operand& op) {
    Id t = none;
    if (op.kind == Operand::Kind::typeName) t = op.type;
    else if (op.kind == Operand::Kind::value && op.variable) t = prog_.exprs[op.expr].type;
    if (op.kind == Operand::Kind::bad) return;
    if (t == none) {
        report(112);
        op = bad();
        return;
    }
    if (type(t).kind == TypeKind::array && type(t).openBound) {
        report(124);
        op = bad();
        return;
    }
    if (op.packedElement) {
        notSupported("The .size of an element of a packed array or record");
        op = bad();
        return;
    }
    op = Operand{Operand::Kind::value,
                 literal(ExprKind::integerLiteral, sizeOf(t), static_cast<Id>(StandardType::integer))};
}

Checker::Operand Checker::valueOf(Operand op) {
    switch (op.kind) {
    case Operand::Kind::value:
    case Operand::Kind::bad: return op;
    case Operand::Kind::routine:
        if (prog_.decls[op.decl].kind == DeclKind::function) {
            std::vector<Operand> noArguments;
            return call(op, noArguments, false);
        }
        report(92);
        return bad();
    default:
        report(92);
        return bad();
    }
}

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

Id Checker::convertTo(const Operand& op, Id target, int wrongType, int outOfRange) {
    if (op.kind == Operand::Kind::bad) return literal(ExprKind::integerLiteral, 0, 0);
    const Id source = prog_.exprs[op.expr].type;
    if (!compatible(target, source)) {
        report(wrongType);
        return op.expr;
    }
    if (isError(target) || isError(source) || !isOrdinal(target)) return op.expr;
    if (manifest(op)) {
        const std::int64_t v = valueOfLiteral(op);
        if (v < lowOf(target) || v > highOf(target)) report(outOfRange);
        if (isLast(op.expr)) {
            prog_.exprs[op.expr].type = target;
            return op.expr;
        }
        return literal(prog_.exprs[op.expr].kind, v, target);
    }
    if (source == target) return op.expr;
    Expr e;
    e.kind = ExprKind::convert;
    e.left = op.expr;
    e.type = target;
    e.checked = lowOf(source) < lowOf(target) || highOf(source) > highOf(target);
    return addExpr(std::move(e));
}

Checker::Operand Checker::unary(std::uint8_t code, Operand a) {
    if (code != O::OutEmpty) a = valueOf(a);
    if (a.kind == Operand::Kind::bad) return bad();
    if (code == O::OutEmpty) {
        const bool condition =
            a.kind == Operand::Kind::value && a.variable &&
            (type(prog_.exprs[a.expr].type).kind == TypeKind::condition ||
             type(prog_.exprs[a.expr].type).kind == TypeKind::priorityCondition);
        if (!condition) {
            if (!(a.kind == Operand::Kind::value && isError(prog_.exprs[a.expr].type))) report(89);
            return bad();
        }
    }
    const Id t = prog_.exprs[a.expr].type;
    if (isError(t)) return bad();
    const bool lit = manifest(a);
    const std::int64_t v = lit ? valueOfLiteral(a) : 0;
    ExprKind kind = ExprKind::negate;
    Id result = static_cast<Id>(StandardType::integer);
    ExprKind literalKind = ExprKind::integerLiteral;
    std::int64_t folded = 0;
    switch (code) {
    case O::OutNegate:
        if (!isInteger(t)) { report(80); return bad(); }
        folded = -v;
        break;
    case O::OutNot:
        if (!isBoolean(t)) { report(83); return bad(); }
        kind = ExprKind::notOp;
        result = static_cast<Id>(StandardType::boolean);
        literalKind = ExprKind::booleanLiteral;
        folded = v ? 0 : 1;
        break;
    case O::OutOrd:
        if (!isChar(t)) { report(84); return bad(); }
        kind = ExprKind::ord;
        folded = v;
        break;
    case O::OutChr:
        if (!isInteger(t)) { report(95); return bad(); }
        kind = ExprKind::chr;
        result = static_cast<Id>(StandardType::charType);
        literalKind = ExprKind::charLiteral;
        folded = v;
        if (lit && (v < 0 || v > 255)) { report(40); return bad(); }
        break;
    case O::OutLong:
        if (!isInteger(t)) { report(96); return bad(); }
        kind = ExprKind::longOp;
        result = static_cast<Id>(StandardType::longint);
        folded = v;
        break;
    default:  // OutEmpty
        kind = ExprKind::empty;
        result = static_cast<Id>(StandardType::boolean);
        break;
    }
    if (lit && code != O::OutEmpty) {
        if (folded < int32Low || folded > int32High) { report(40); return bad(); }
        dropIfLast(a.expr);
        return Operand{Operand::Kind::value, literal(literalKind, folded, result)};
    }
    Expr e;
    e.kind = kind;
    e.left = a.expr;
    e.type = result;
    return Operand{Operand::Kind::value, addExpr(std::move(e))};
}

Checker::Operand Checker::binary(std::uint8_t code, Operand a, Operand b) {
    a = valueOf(a);
    b = valueOf(b);
    if (a.kind == Operand::Kind::bad || b.kind == Operand::Kind::bad) return bad();
    const Id ta = prog_.exprs[a.expr].type;
    const Id tb = prog_.exprs[b.expr].type;
    if (isError(ta) || isError(tb)) return bad();
    const bool setA = type(ta).kind == TypeKind::set;
    const bool setB = type(tb).kind == TypeKind::set;
    const bool lit = manifest(a) && manifest(b);
    const std::int64_t x = lit ? valueOfLiteral(a) : 0;
    const std::int64_t y = lit ? valueOfLiteral(b) : 0;
    Expr e;
    e.kind = ExprKind::binary;
    e.left = a.expr;
    e.right = b.expr;
    e.type = static_cast<Id>(StandardType::boolean);
    std::int64_t folded = 0;
    ExprKind literalKind = ExprKind::booleanLiteral;
    switch (code) {
    case O::OutAdd: case O::OutSubtract: case O::OutMultiply:
        if (setA || setB) {
            if (!setB) { report(108); return bad(); }
            if (!setA) { report(80); return bad(); }
            if (!equivalent(ta, tb)) { report(125); return bad(); }
            e.op = code == O::OutAdd ? BinaryOp::setUnion
                 : code == O::OutSubtract ? BinaryOp::setDifference : BinaryOp::setIntersection;
            e.type = ta;
            return Operand{Operand::Kind::value, addExpr(std::move(e))};
        }
        [[fallthrough]];
    case O::OutDiv: case O::OutMod:
        if (!isInteger(ta) || !isInteger(tb)) { report(80); return bad(); }
        e.type = static_cast<Id>(StandardType::integer);
        literalKind = ExprKind::integerLiteral;
        switch (code) {
        case O::OutAdd: e.op = BinaryOp::add; folded = x + y; break;
        case O::OutSubtract: e.op = BinaryOp::subtract; folded = x - y; break;
        case O::OutMultiply: e.op = BinaryOp::multiply; folded = x * y; break;
        case O::OutDiv: e.op = BinaryOp::div; break;
        default: e.op = BinaryOp::mod; break;
        }
        if ((code == O::OutDiv || code == O::OutMod) && manifest(b) && valueOfLiteral(b) == 0) {
            report(41);
            return bad();
        }
        if (lit && code == O::OutDiv) folded = x / y;
        if (lit && code == O::OutMod) folded = x % y;
        break;
    case O::OutAnd: case O::OutOr: case O::OutImplies:
        if (!isBoolean(ta) || !isBoolean(tb)) { report(83); return bad(); }
        e.op = code == O::OutAnd ? BinaryOp::andOp : code == O::OutOr ? BinaryOp::orOp : BinaryOp::implies;
        folded = code == O::OutAnd ? (x && y) : code == O::OutOr ? (x || y) : (!x || y);
        break;
    case O::OutIn: case O::OutNotIn:
        if (!isInteger(ta)) { report(91); return bad(); }
        if (!setB) { report(108); return bad(); }
        e.op = code == O::OutIn ? BinaryOp::in : BinaryOp::notIn;
        return Operand{Operand::Kind::value, addExpr(std::move(e))};
    default: {  // comparisons
        if (!compatible(ta, tb)) { report(63); return bad(); }
        const bool ordered = code != O::OutEqual && code != O::OutNotEqual;
        const bool comparable = ordered ? (isInteger(ta) || isChar(ta) ||
                                           (setA && (code == O::OutLessEqual || code == O::OutGreaterEqual)))
                                        : isScalar(ta);
        if (!comparable) { report(88); return bad(); }
        switch (code) {
        case O::OutEqual: e.op = BinaryOp::equal; folded = x == y; break;
        case O::OutNotEqual: e.op = BinaryOp::notEqual; folded = x != y; break;
        case O::OutLess: e.op = BinaryOp::less; folded = x < y; break;
        case O::OutLessEqual: e.op = BinaryOp::lessEqual; folded = x <= y; break;
        case O::OutGreater: e.op = BinaryOp::greater; folded = x > y; break;
        default: e.op = BinaryOp::greaterEqual; folded = x >= y; break;
        }
        break;
    }
    }
    if (lit) {
        if (folded < int32Low || folded > int32High) { report(40); return bad(); }
        dropIfLast(b.expr);
        dropIfLast(a.expr);
        return Operand{Operand::Kind::value, literal(literalKind, folded, e.type)};
    }
    return Operand{Operand::Kind::value, addExpr(std::move(e))};
}

}  // namespace semantic
