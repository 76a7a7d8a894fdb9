// Expressions: the postfix token sequence evaluated on a stack of operands; the operators are
// in operators.cpp, calls in calls.cpp. Designators (a name with its selections, subscripts and
// attributes) are operations on the top of the same stack. Also the conversion of a value for
// the place it goes to.

#include "lexgram/outtokens.h"
#include "semantic/checker.h"

namespace semantic {

namespace O = lexgram::OutToken;

namespace {

// The three kinds whose whole value is held in the node's value field. Strings and lists can be
// manifest too, but are dealt with in manifestValue.
bool isLiteralKind(ExprKind k) {
    return k == ExprKind::integerLiteral || k == ExprKind::booleanLiteral ||
           k == ExprKind::charLiteral;
}

}  // namespace

// Adds a node and returns its index, which is how nodes refer to each other. The table may move
// when it grows, so no reference to an Expr may be kept across this call. A node stays checked
// only if checking is on at this point of the text.
Id Checker::addExpr(Expr&& e) {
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

// The operand that stands for an error already reported. Code that meets it passes it on without a
// report, so one mistake gives one message.
Checker::Operand Checker::bad() { return Operand{}; }

// Folding leaves its operands unused; when they are the newest nodes they are taken back, so
// that manifest expressions leave only their value in the tree.
bool Checker::isLast(Id e) const { return e >= 0 && static_cast<std::size_t>(e) + 1 == prog_.exprs.size(); }
// Several operands must be dropped newest first. With nodes 10 and 11 at the end, dropping 11 and
// then 10 removes both; the other way round 10 is not the last when it is tried, and stays.
void Checker::dropIfLast(Id e) {
    if (isLast(e)) prog_.exprs.pop_back();
}

// True only for a single literal, whose value can be used for folding and range checks. For
// strings and lists as well, use manifestValue.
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
    // One element that is not a literal, string or list is enough to make the list not manifest: a
    // set value of 1 and a variable has to be built when the program runs.
    for (Id a : e.args)
        if (!isLiteralKind(prog_.exprs[a].kind) && prog_.exprs[a].kind != ExprKind::stringLiteral &&
            prog_.exprs[a].kind != ExprKind::constList)
            return false;
    return true;
}

// Reads the node without a test: the operand must have passed manifest() first.
std::int64_t Checker::valueOfLiteral(const Operand& op) const { return prog_.exprs[op.expr].value; }

// Returns the value's type, or 0, the error type, with the value left untouched. A bad operand
// gives no second report. The type may be any literal's, also char or boolean, so a caller that
// needs an integer tests for it, as processDecl does.
Id Checker::manifestInteger(const Operand& op, std::int64_t& value) {
    if (op.kind == Operand::Kind::bad) return 0;
    if (!manifest(op)) {
        report(101);
        return 0;
    }
    value = valueOfLiteral(op);
    return prog_.exprs[op.expr].type;
}

// The result goes through valueOf, so a function named without arguments becomes a call here, and
// the name of a type, module or procedure is refused.
Checker::Operand Checker::expression() { return valueOf(expressionUntil(O::OutEndExpression)); }

// Operands are pushed and operators replace them by their result. For a + 2 * 3 the tokens are a,
// 2, 3, OutMultiply, OutAdd: the stack holds a, 2, 3, then a and the product, then the sum.
Checker::Operand Checker::expressionUntil(std::uint8_t end) {
    deeper(exprNesting_, 164);
    // Each nesting level has a stack of its own, because a subscript reads its arguments through
    // this function while the outer expression still holds a reference to the top of its stack.
    std::vector<Operand>& stack = operandStacks_[static_cast<std::size_t>(exprNesting_)];
    stack.clear();
    for (;;) {
        const Token& t = next();
        if (t.code == end) break;
        if (t.code == O::OutEndProgram) damaged();
        postfix(stack, t);
    }
    // A well-formed sequence leaves exactly one operand; none or several mean that the stream is
    // broken.
    if (stack.size() != 1) damaged();
    --exprNesting_;
    return stack.back();
}

// A designator begins a statement, outside every expression: it has the stack of level 0.
Checker::Operand Checker::designator() {
    std::vector<Operand>& stack = operandStacks_[0];
    stack.clear();
    postfix(stack, next());
    if (stack.size() != 1) damaged();
    for (;;) {
        // The next token is only looked at, so the one that ends the designator remains for the
        // statement. The result is not passed through valueOf: a routine or module stays what it
        // is.
        const std::uint8_t c = peek().code;
        if (c != O::OutField && c != O::OutSubscript && c != O::OutSizeAttr &&
            c != O::OutAddressAttr && c != O::OutNilAttr)
            break;
        postfix(stack, next());
    }
    return stack.back();
}

void Checker::postfix(std::vector<Operand>& stack, const Token& t) {
    // Gives the operand to be changed in place and guards against an operator that comes with an
    // empty stack.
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
        // The type of a string depends on its length, so it is made for each literal from the
        // text's size.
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
        // A type name is not a value yet. It has to be followed by a subscript, which makes a set
        // value, or by a size attribute; left alone it is refused by valueOf with code 92.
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
    // The nil value belongs to one collection: its type is the pointer type of that collection.
    // Applied to anything else it gives code 85, except after an earlier error.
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
        // The right operand is on top, as it was pushed last. It is copied before the pop destroys
        // it, and the result then takes the place of the left one.
        Operand b = stack.back();
        stack.pop_back();
        stack.back() = binary(t.code, stack.back(), b);
        break;
    }
    // These marks leave the operands alone: the postfix order already expresses the grouping.
    case O::OutAndLeft: case O::OutOrLeft: case O::OutRelationLeft: case O::OutImpliesLeft:
    case O::OutParen: case O::OutEndParen: break;
    // A valid "all" is taken by subscript before it gets here, so this one stands outside a set
    // value.
    case O::OutAll:
        report(59);
        stack.push_back(bad());
        break;
    default: damaged();
    }
}

// After OutField: a module's exported component, or a record's field.
void Checker::select(Operand& op) {
    // The name is read even after an error, since otherwise it would be taken for the next token
    // of the expression.
    const std::uint16_t slot = expectIdent();
    if (op.kind == Operand::Kind::bad) return;
    if (op.kind == Operand::Kind::module) {
        // The key joins the module's declaration index with the 16-bit slot: declaration 3 and
        // slot 12 give 3 * 65536 + 12 = 196620. As the slot fills just the low 16 bits, no two
        // pairs share a key.
        const auto found = components_.find((static_cast<std::uint64_t>(op.decl) << 16) | slot);
        // A component that exists but is not exported gets the same message as one that does not
        // exist.
        if (found == components_.end() || !prog_.decls[found->second].exported) {
            reportName(33, slot);
            op = bad();
            return;
        }
        const Id component = found->second;
        const DeclKind k = prog_.decls[component].kind;
        // Outside its module an exported variable is read-only.
        op = declOperand(component, op.readOnly || k == DeclKind::variable);
        // Set last, because declOperand has just replaced the whole operand.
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
    // This reference lives in the type table, so it stays good when addExpr below grows the
    // expression table.
    const std::vector<Field>& fields = type(recordType).fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].slot != slot) continue;
        Expr e;
        e.kind = ExprKind::field;
        e.left = op.expr;
        e.field = static_cast<std::int32_t>(i);
        e.type = fields[i].type;
        // Only the node is replaced. The operand's other marks stay, so a field of a read-only
        // record is read-only too.
        op.expr = addExpr(std::move(e));
        // Records whether the last selection went into a packed record; sizeAttribute refuses the
        // size of such a part.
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
    // All arguments are read before the operand's kind is looked at, so the stream is in step
    // after any error below.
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
    // "all" may stand only by itself and only for a set type: both a(all) on an array and S(1,
    // all) give code 59.
    if (all && (!setType || !args.empty())) {
        report(59);
        op = bad();
        return;
    }
    switch (op.kind) {
    case Operand::Kind::bad: return;
    // The last argument is true for a call with an argument list, even an empty one; valueOf
    // passes false for a bare name.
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
        // A collection takes one pointer exactly, and its type must be equivalent to this
        // collection's own pointer type: a pointer into another collection gives code 140.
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
        // The element can be assigned to whatever the pointer was, unless the collection itself
        // was reached as read-only.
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
        // Each index wraps the node made so far. With a as array 1 .. 2 of array 1 .. 3 of
        // integer, a(2, 3) first gives a(2), an array, and then the integer a(2)(3). A third index
        // finds no array left and gives code 133.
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
            // An open bound has no upper limit known here, so only the index's type is tested and
            // the value is passed on unconverted. With fixed bounds convertTo also checks a
            // manifest index, with code 127 if it is out of range.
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
    // Kept apart from the operand, which is overwritten at the end.
    const Id setType = op.type;
    const Id base = type(setType).base;
    Expr list;
    list.kind = ExprKind::constList;
    list.type = setType;
    if (all && !isError(base)) {
        // One literal is added for each value, bounds included: a base of 0 .. 7 gives eight. With
        // an error type as base there is no range to list and the set stays empty.
        for (std::int64_t v = lowOf(base); v <= highOf(base); ++v)
            list.args.push_back(literal(ExprKind::integerLiteral, v, base));
    }
    for (const Operand& e : args) {
        if (e.kind == Operand::Kind::bad) continue;
        // Elements in error are reported and left out, and the others are still checked. Those
        // kept are converted to the base type: code 126 for a manifest value outside the set's
        // range.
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
    // The size can be asked of a type or a variable; for anything else t remains none and code 112
    // follows, unless the operand was bad before.
    Id t = none;
    if (op.kind == Operand::Kind::typeName) t = op.type;
    else if (op.kind == Operand::Kind::value && op.variable) t = prog_.exprs[op.expr].type;
    if (op.kind == Operand::Kind::bad) return;
    if (t == none) {
        report(112);
        op = bad();
        return;
    }
    // An array with an open bound has no fixed size, so there is no literal to give.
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
    // The result is an integer literal, so a size is manifest and can be used in constants.
    op = Operand{Operand::Kind::value,
                 literal(ExprKind::integerLiteral, sizeOf(t), static_cast<Id>(StandardType::integer))};
}

Checker::Operand Checker::valueOf(Operand op) {
    switch (op.kind) {
    case Operand::Kind::value:
    case Operand::Kind::bad: return op;
    case Operand::Kind::routine:
        // A function without an argument list is called with none; a procedure yields no value and
        // gives code 92.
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

Id Checker::convertTo(const Operand& op, Id target, int wrongType, int outOfRange) {
    // The callers store the result as a node index, so even a bad operand yields a node: a 0 of
    // the error type, without another report.
    if (op.kind == Operand::Kind::bad) return literal(ExprKind::integerLiteral, 0, 0);
    const Id source = prog_.exprs[op.expr].type;
    if (!compatible(target, source)) {
        report(wrongType);
        return op.expr;
    }
    // Only ordinal types have ranges to check; the rest pass unchanged once they are compatible.
    if (isError(target) || isError(source) || !isOrdinal(target)) return op.expr;
    if (manifest(op)) {
        const std::int64_t v = valueOfLiteral(op);
        // The value is known, so the range is tested now: 11 for a target of 0 .. 10 reports
        // outOfRange, and no check is left for the running program.
        if (v < lowOf(target) || v > highOf(target)) report(outOfRange);
        // The newest literal is simply given the target type. An older one is left as it is, since
        // something else may refer to it, and a new literal with the same value is added.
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
    // A check at run time is needed only if the source can hold a value the target cannot: from
    // shortint to signedint there is none, from signedint to shortint there is one. addExpr clears
    // the mark again where checking is off.
    e.checked = lowOf(source) < lowOf(target) || highOf(source) > highOf(target);
    return addExpr(std::move(e));
}

}  // namespace semantic
