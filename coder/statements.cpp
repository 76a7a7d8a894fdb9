// Statements. Each statement starts with a line mark (when its line differs from the last
// one), so that a run-time error names the statement's line. The frame bytes a statement
// takes for itself (temporaries, a block's variables) are free again after it.
//   if:    cond JUMPF next; body; JUMP end; next: ... end:
//   loop:  top: body; JUMP top; end:        exit: JUMP end     exit when c: c JUMPT end
//          a loop that starts with `exit when c` is tested at its bottom, one jump a turn:
//          JUMP test; top: rest of body; test: c JUMPF top; end:
//   case:  the selector kept in a frame word, compared with each label in turn; a value with no
//          label and no otherwise stops the program (CASEFAIL, emitted even where checks are
//          off: only subscripts, ranges, overflow and asserts are turned off).
#include "coder/generator.h"

namespace coder {

using semantic::StmtKind;

void Generator::statements(const std::vector<Id>& list) {
    for (Id s : list) statement(s);
}

void Generator::statement(Id id) {
    const std::int32_t inUse = r_.localBytes;
    statementCode(id);
    r_.localBytes = inUse;
}

void Generator::statementCode(Id id) {
    const semantic::Stmt& s = p_.stmts[id];
    lineMark(s.file, s.line);
    switch (s.kind) {
    case StmtKind::assign: assignment(s); break;
    case StmtKind::call: value(s.value); break;
    case StmtKind::ifStmt: ifStatement(s); break;
    case StmtKind::loop: loopStatement(s); break;
    case StmtKind::exit:
        if (r_.loopEnds.empty()) break;
        if (s.value != semantic::none) {
            value(s.value);
            b_.emit(vm::Op::JUMPT, r_.loopEnds.back());
        } else {
            b_.emit(vm::Op::JUMP, r_.loopEnds.back());
        }
        break;
    case StmtKind::caseStmt: caseStatement(s); break;
    case StmtKind::returnStmt:
        if (s.value != semantic::none) value(s.value);
        leaveAndReturn(s.value != semantic::none);
        break;
    case StmtKind::assert:
        if (checking()) {
            value(s.value);
            b_.emit(vm::Op::ASSERT);
        }
        break;
    case StmtKind::wait:
        place(s.target);
        if (s.value != semantic::none) {
            value(s.value);
            b_.emit(vm::Op::WAITP);
        } else {
            b_.emit(vm::Op::WAIT);
        }
        break;
    case StmtKind::signal:
        place(s.target);
        b_.emit(vm::Op::SIGNAL);
        break;
    case StmtKind::busy:
        value(s.value);
        b_.emit(vm::Op::BUSY);
        break;
    case StmtKind::newStmt: newStatement(s); break;
    case StmtKind::freeStmt: freeStatement(s); break;
    case StmtKind::block: blockStatement(s); break;
    }
}

void Generator::assignment(const semantic::Stmt& s) {
    const semantic::Expr& target = p_.exprs[s.target];
    if (layout_.structured(target.type)) {
        place(s.target);
        place(s.value);
        b_.emit(vm::Op::COPY, layout_.size(target.type));
        return;
    }
    place(s.target);
    value(s.value);
    store(s.target);
}

void Generator::ifStatement(const semantic::Stmt& s) {
    const vm::Label end = b_.label();
    for (const semantic::Arm& arm : s.arms) {
        if (arm.condition == semantic::none) {
            statements(arm.body);
            break;
        }
        const vm::Label next = b_.label();
        lineMark(s.file, s.line);
        value(arm.condition);
        b_.emit(vm::Op::JUMPF, next);
        statements(arm.body);
        b_.emit(vm::Op::JUMP, end);
        b_.place(next);
    }
    b_.place(end);
}

void Generator::loopStatement(const semantic::Stmt& s) {
    const vm::Label top = b_.label();
    const vm::Label end = b_.label();
    const semantic::Stmt* first = s.body.empty() ? nullptr : &p_.stmts[s.body.front()];
    const bool testFirst = first && first->kind == StmtKind::exit && first->value != semantic::none;
    const vm::Label test = b_.label();
    if (testFirst) b_.emit(vm::Op::JUMP, test);
    b_.place(top);
    r_.loopEnds.push_back(end);
    if (testFirst) {
        for (std::size_t i = 1; i < s.body.size(); ++i) statement(s.body[i]);
        b_.place(test);
        const std::int32_t inUse = r_.localBytes;
        lineMark(first->file, first->line);
        value(first->value);
        b_.emit(vm::Op::JUMPF, top);
        r_.localBytes = inUse;
    } else {
        statements(s.body);
        b_.emit(vm::Op::JUMP, top);
    }
    r_.loopEnds.pop_back();
    b_.place(end);
}

void Generator::caseStatement(const semantic::Stmt& s) {
    const std::int32_t selector = temporary();
    value(s.value);
    b_.emit(vm::Op::STOREL, selector);
    const vm::Label end = b_.label();
    std::vector<vm::Label> arms;
    for (const semantic::Arm& arm : s.arms) {
        arms.push_back(b_.label());
        for (std::int64_t label : arm.values) {
            b_.emit(vm::Op::LOADL, selector);
            b_.emit(vm::Op::PUSH, static_cast<std::int32_t>(label));
            b_.emit(vm::Op::EQ);
            b_.emit(vm::Op::JUMPT, arms.back());
        }
    }
    if (s.hasOtherwise) {
        statements(s.body);
        b_.emit(vm::Op::JUMP, end);
    } else {
        b_.emit(vm::Op::CASEFAIL);
    }
    for (std::size_t i = 0; i < s.arms.size(); ++i) {
        b_.place(arms[i]);
        statements(s.arms[i].body);
        b_.emit(vm::Op::JUMP, end);
    }
    b_.place(end);
}

// new and free go through a frame word: the machine keeps a handle as a word, a pointer
// variable holds it in its two bytes.
void Generator::newStatement(const semantic::Stmt& s) {
    const std::int32_t handle = temporary();
    const semantic::Decl& collection = p_.decls[s.decl];
    b_.emit(vm::Op::PUSH, 0);
    b_.emit(vm::Op::STOREL, handle);
    b_.emit(vm::Op::LOCAL, handle);
    b_.emit(vm::Op::NEW, std::max<std::int32_t>(layout_.size(collection.type), 1));
    if (!layout_.startsAtZero(collection.type)) {  // a new element starts like a variable
        b_.emit(vm::Op::LOADL, handle);
        b_.emit(vm::Op::DEREF);
        b_.emit(vm::Op::STRING, b_.constant(layout_.startBytes(collection.type)));
        b_.emit(vm::Op::COPY, layout_.size(collection.type));
    }
    place(s.target);
    b_.emit(vm::Op::LOADL, handle);
    store(s.target);
}

void Generator::freeStatement(const semantic::Stmt& s) {
    const std::int32_t handle = temporary();
    load(s.target);
    b_.emit(vm::Op::STOREL, handle);
    b_.emit(vm::Op::LOCAL, handle);
    b_.emit(vm::Op::FREE);
    place(s.target);
    b_.emit(vm::Op::PUSH, 0);
    store(s.target);
}

void Generator::blockStatement(const semantic::Stmt& s) {
    if (s.scope == semantic::none) return;
    const bool outer = checked_;
    checked_ = p_.scopes[s.scope].checked;
    blockCode(s.scope);
    checked_ = outer;
}

}  // namespace coder
