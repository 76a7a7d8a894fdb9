// Statements: each checked as it is read and added to its list with the line it begins on.
#include <unordered_set>

#include "lexgram/outtokens.h"
#include "semantic/checker.h"

namespace semantic {

namespace O = lexgram::OutToken;

// Callers add a statement once it is complete, so nested ones get lower ids than the one around
// them.
Id Checker::addStmt(Stmt&& s) {
    prog_.stmts.push_back(std::move(s));
    return static_cast<Id>(prog_.stmts.size() - 1);
}

// A statement at the line of its first token.
Stmt Checker::stmtHere(StmtKind kind) {
    peek();
    Stmt s;
    s.kind = kind;
    // line_ and file_ still belong to the token taken before, so the mark fields are used; for the
    // same reason callers make the statement before they call next().
    s.file = markFileIndex_;
    s.line = markLine_;
    return s;
}

void Checker::statements(std::vector<Id>& list) {
    // Stops at the first token that begins no statement and leaves it untaken; the caller decides
    // whether it may stand there.
    while (statement(list)) {
    }
}

// A condition of if, elseif, exit when or assert: a boolean expression.
Id Checker::booleanCondition(std::uint8_t end) {
    const Operand c = valueOf(expressionUntil(end));
    // For a bad expression a literal true stands in, so that the statement still has a condition
    // to hold.
    if (c.kind == Operand::Kind::bad) return literal(ExprKind::booleanLiteral, 1, static_cast<Id>(StandardType::boolean));
    if (!isBoolean(prog_.exprs[c.expr].type) && !isError(prog_.exprs[c.expr].type)) report(82);
    return c.expr;
}

// Reads one whole statement and appends it to the list. True means that a statement was read, even
// if an error kept it from the list; false means that no token was taken and the list is over.
bool Checker::statement(std::vector<Id>& list) {
    const Token& t = peek();
    switch (t.code) {
    case O::OutIdent: assignOrCall(list); return true;
    case O::OutNew: newOrFree(list, StmtKind::newStmt); return true;
    case O::OutFree: newOrFree(list, StmtKind::freeStmt); return true;
    case O::OutAssert: {
        Stmt s = stmtHere(StmtKind::assert);
        next();
        s.value = booleanCondition(O::OutEndExpression);
        list.push_back(addStmt(std::move(s)));
        return true;
    }
    case O::OutReturn: {
        Stmt s = stmtHere(StmtKind::returnStmt);
        next();
        const bool function = !routines_.empty() && routines_.back().function;
        if (accept(O::OutReturnValue)) {
            const Operand v = expression();
            if (!function) {
                report(123);
            } else if (v.kind != Operand::Kind::bad) {
                const Id result = prog_.scopes[routines_.back().scope].result;
                s.value = convertTo(v, prog_.decls[result].type, 67, 122);
            }
        } else if (function) {
            report(136);
        }
        list.push_back(addStmt(std::move(s)));
        return true;
    }
    case O::OutIf: ifStmt(list); return true;
    case O::OutLoop: {
        Stmt s = stmtHere(StmtKind::loop);
        next();
        deeper(nesting_, 148);
        // The loop count lives in the innermost routine's entry, so a loop outside any routine is
        // taken as a damaged stream. Counting per routine also means that an exit cannot refer to
        // a loop around the routine it stands in.
        if (routines_.empty()) damaged();
        ++routines_.back().loops;  // bounded by the statement nesting
        statements(s.body);
        expect(O::OutEndLoop);
        --routines_.back().loops;
        --nesting_;
        list.push_back(addStmt(std::move(s)));
        return true;
    }
    case O::OutExit: {
        Stmt s = stmtHere(StmtKind::exit);
        next();
        if (routines_.empty() || routines_.back().loops == 0) report(44);
        if (accept(O::OutExitWhen)) s.value = booleanCondition(O::OutEndExpression);
        list.push_back(addStmt(std::move(s)));
        return true;
    }
    case O::OutCase: caseStmt(list); return true;
    case O::OutBegin: {
        Stmt s = stmtHere(StmtKind::block);
        deeper(nesting_, 148);
        s.scope = openScope(ScopeKind::block, none, false);
        // OutBegin has not been taken yet when block() is entered. The scope is open around the
        // call, so that what is bound in the block goes when it ends.
        block(s.scope, false);
        closeScope();
        --nesting_;
        list.push_back(addStmt(std::move(s)));
        return true;
    }
    case O::OutWait: conditionStmt(list, StmtKind::wait); return true;
    case O::OutSignal: conditionStmt(list, StmtKind::signal); return true;
    case O::OutBusy: {
        Stmt s = stmtHere(StmtKind::busy);
        next();
        const Operand v = expression();
        if (v.kind != Operand::Kind::bad) {
            if (!isInteger(prog_.exprs[v.expr].type)) report(94);
            s.value = v.expr;
        }
        list.push_back(addStmt(std::move(s)));
        return true;
    }
    default: return false;
    }
}

// AssignOrCall: a designator, then OutAssign and an expression, or nothing (a call).
void Checker::assignOrCall(std::vector<Id>& list) {
    Stmt s = stmtHere(StmtKind::assign);
    Operand target = designator();
    if (accept(O::OutAssign)) {
        const Operand v = expression();
        // The right side is read before any check of the target, so that the early returns leave
        // the cursor after the whole statement.
        if (target.kind == Operand::Kind::bad) return;
        if (target.kind != Operand::Kind::value || !target.variable) {
            report(53);
            return;
        }
        if (target.readOnly) {
            report(12);
            return;
        }
        // A condition, alone or in an array, is the queue of its waiters: not a value to assign.
        Id held = prog_.exprs[target.expr].type;
        while (type(held).kind == TypeKind::array) held = type(held).element;
        if (type(held).kind == TypeKind::condition ||
            type(held).kind == TypeKind::priorityCondition) {
            report(53);
            return;
        }
        s.target = target.expr;
        if (v.kind == Operand::Kind::bad) return;
        s.value = convertTo(v, prog_.exprs[target.expr].type, 62, 37);
        list.push_back(addStmt(std::move(s)));
        return;
    }
    s.kind = StmtKind::call;
    // A bare procedure name is a call without arguments and is built here. A call already built by
    // designator() comes as a value whose expression is a call. In both forms a function is
    // refused with 38.
    if (target.kind == Operand::Kind::routine) {
        if (prog_.decls[target.decl].kind != DeclKind::procedure) {
            report(38);
            return;
        }
        std::vector<Operand> noArguments;
        target = call(target, noArguments, false);
    } else if (target.kind == Operand::Kind::bad) {
        return;
    } else if (target.kind == Operand::Kind::typeName || target.constant) {
        report(92);
        return;
    } else if (target.kind != Operand::Kind::value || prog_.exprs[target.expr].kind != ExprKind::call ||
               prog_.decls[prog_.exprs[target.expr].decl].kind != DeclKind::procedure) {
        report(38);
        return;
    }
    s.value = target.expr;
    list.push_back(addStmt(std::move(s)));
}

// IfStmt: OutIf condition statements { OutElseIf condition statements } [ OutElse
// statements ] OutEndIf.
void Checker::ifStmt(std::vector<Id>& list) {
    Stmt s = stmtHere(StmtKind::ifStmt);
    next();
    deeper(nesting_, 148);
    Arm first;
    first.condition = booleanCondition(O::OutEndExpression);
    statements(first.body);
    s.arms.push_back(std::move(first));
    while (accept(O::OutElseIf)) {
        Arm arm;
        arm.condition = booleanCondition(O::OutEndExpression);
        statements(arm.body);
        s.arms.push_back(std::move(arm));
    }
    // An else part becomes the last arm, with its condition left at the default, unlike the other
    // arms.
    if (accept(O::OutElse)) {
        Arm arm;
        statements(arm.body);
        s.arms.push_back(std::move(arm));
    }
    expect(O::OutEndIf);
    --nesting_;
    list.push_back(addStmt(std::move(s)));
}

// CaseStmt: OutCase selector { OutCaseLabels { label } OutCaseArrow statements
// OutEndAlternative label } [ OutOtherwise statements ] OutEndCase. Labels are manifest values
// of the selector's type, each at most once; the label after an alternative's "end" repeats its
// first label.
void Checker::caseStmt(std::vector<Id>& list) {
    Stmt s = stmtHere(StmtKind::caseStmt);
    next();
    deeper(nesting_, 148);
    const Operand selector = expression();
    Id selectorType = 0;
    if (selector.kind != Operand::Kind::bad) {
        selectorType = prog_.exprs[selector.expr].type;
        if (!isInteger(selectorType) && !isChar(selectorType) && !isError(selectorType)) {
            report(54);
            selectorType = 0;
        }
        s.value = selector.expr;
    }
    // One set serves the whole statement, so a label repeated in a later alternative is found too.
    std::unordered_set<std::int64_t> seen;
    while (accept(O::OutCaseLabels)) {
        Arm arm;
        while (!accept(O::OutCaseArrow)) {
            const Operand label = expression();
            if (label.kind == Operand::Kind::bad) continue;
            // A refused label is left out and the loop goes on to the next, so that the arrow is
            // still reached and the alternative's statements are checked.
            if (!manifest(label)) {
                report(101);
                continue;
            }
            const Id labelType = prog_.exprs[label.expr].type;
            if (!isError(selectorType) && !compatible(selectorType, labelType)) {
                report(66);
                continue;
            }
            const std::int64_t v = valueOfLiteral(label);
            // Labels must fit in 16 bits although expressions are folded in 32: 32767 and -32768
            // pass, 32768 is reported as 39.
            if (v > 32767 || v < -32768) {
                report(39);
                continue;
            }
            if (!seen.insert(v).second) out_.plain(here(), "Case label occurs more than once");
            // A repeated label is kept all the same. labels and values grow together, so the same
            // index in both means the same label.
            arm.labels.push_back(label.expr);
            arm.values.push_back(v);
        }
        statements(arm.body);
        expect(O::OutEndAlternative);
        const Operand end = expression();
        // The closing label is compared by value with the first accepted label: after 3, 4 it must
        // be 3, and 4 is reported as 13. With no accepted label there is nothing to compare.
        if (end.kind != Operand::Kind::bad && !arm.values.empty() &&
            (!manifest(end) || valueOfLiteral(end) != arm.values.front()))
            report(13);
        s.arms.push_back(std::move(arm));
    }
    if (accept(O::OutOtherwise)) {
        // Needed because an empty otherwise part and no such part both leave s.body empty.
        s.hasOtherwise = true;
        statements(s.body);
    }
    expect(O::OutEndCase);
    --nesting_;
    list.push_back(addStmt(std::move(s)));
}

// WaitStmt: OutWait condition [ OutWaitPriority expression ]; SignalStmt: OutSignal condition.
void Checker::conditionStmt(std::vector<Id>& list, StmtKind kind) {
    Stmt s = stmtHere(kind);
    next();
    const Operand c = designator();
    Operand priority;
    bool hasPriority = false;
    if (kind == StmtKind::wait && accept(O::OutWaitPriority)) {
        priority = expression();
        hasPriority = true;
    }
    // The operands are read before this check, so that the returns leave the cursor behind the
    // statement and not in the middle of it.
    if (inInitially_) {
        report(138);
        return;
    }
    if (c.kind == Operand::Kind::bad) return;
    // An operand that is not a value has no expression to ask for a type, so the kind error stands
    // in for it.
    const TypeKind k = c.kind == Operand::Kind::value ? type(prog_.exprs[c.expr].type).kind : TypeKind::error;
    if (c.kind != Operand::Kind::value || !c.variable ||
        (k != TypeKind::condition && k != TypeKind::priorityCondition)) {
        // A value of error type is passed over in silence; other unfit operands get 90 for signal
        // and 89 for wait.
        if (!(c.kind == Operand::Kind::value && k == TypeKind::error))
            report(kind == StmtKind::signal ? 90 : 89);
        return;
    }
    if (c.readOnly) {
        report(20);
        return;
    }
    s.target = c.expr;
    if (hasPriority) {
        // Priority and condition must match: a priority given for a plain condition is 114, and a
        // wait without one on a priority condition is 104. A signal takes no priority for either
        // kind.
        if (k != TypeKind::priorityCondition) {
            report(114);
            return;
        }
        if (priority.kind == Operand::Kind::bad) return;
        if (!isInteger(prog_.exprs[priority.expr].type)) {
            report(98);
            return;
        }
        s.value = priority.expr;
    } else if (kind == StmtKind::wait && k == TypeKind::priorityCondition) {
        report(104);
        return;
    }
    list.push_back(addStmt(std::move(s)));
}

// NewStmt: OutNew (the collection's slot) designator; FreeStmt: OutFree OutIdent designator.
void Checker::newOrFree(std::vector<Id>& list, StmtKind kind) {
    Stmt s = stmtHere(kind);
    const bool isNew = kind == StmtKind::newStmt;
    // OutNew carries the collection's slot; OutFree is followed by its OutIdent.
    const std::uint16_t collection = isNew ? next().word : (next(), expectIdent());
    const Operand c = nameOperand(collection);
    const Operand p = designator();
    if (c.kind == Operand::Kind::bad) return;
    if (c.kind != Operand::Kind::collection) {
        report(isNew ? 85 : 86);
        return;
    }
    if (c.readOnly) {
        report(17);
        return;
    }
    if (p.kind == Operand::Kind::bad) return;
    const Id pt = p.kind == Operand::Kind::value ? prog_.exprs[p.expr].type : 0;
    // Constants are let through here so that a constant pointer gets report 117 below, not 103 or
    // 111.
    if (p.kind != Operand::Kind::value || (!p.variable && !p.constant) || type(pt).kind != TypeKind::pointer) {
        if (!(p.kind == Operand::Kind::value && isError(pt))) report(isNew ? 103 : 111);
        return;
    }
    if (p.readOnly || p.constant) {
        report(117);
        return;
    }
    // The pointer's type must name this very collection: declarations are compared, not element
    // types.
    if (type(pt).collection != c.decl) {
        report(139);
        return;
    }
    s.decl = c.decl;
    s.target = p.expr;
    list.push_back(addStmt(std::move(s)));
}

}  // namespace semantic
