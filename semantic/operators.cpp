// Operators: each checks its operands' types and folds manifest operands to a literal, in
// 32-bit arithmetic ("div" truncates toward zero, "mod" takes the dividend's sign); otherwise it
// builds its node.
#include <limits>

#include "lexgram/outtokens.h"
#include "semantic/checker.h"

namespace semantic {

namespace O = lexgram::OutToken;

namespace {

// Folding is done in 64 bits and the result is then held against these bounds, so overflow is seen
// instead of wrapping: 2147483647 + 1 gives 2147483648, one above int32High, and is reported as
// 40.
constexpr std::int64_t int32Low = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32High = std::numeric_limits<std::int32_t>::max();

}  // namespace

// The switch checks the operand's type and picks the node kind, the result type and the folded
// value; the end of the method then makes either a literal or a node from them. A bad operand, or
// one of error type, comes back as bad with no further report, so one mistake is not reported
// again by the operators around it.
Checker::Operand Checker::unary(std::uint8_t code, Operand a) {
    // The empty test asks about the condition variable itself, so its operand is not turned into a
    // value first.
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
        // Negating -2147483648 gives 2147483648, which the range check below reports as 40.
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
        // A manifest operand must lie in 0 to 255, so chr(256) is reported as 40; for other
        // operands a chr node is built with no range check here.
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

// Set operations and membership tests return from inside the switch with an unfolded node. The
// other operators leave it with e.op, e.type and folded set, and the end chooses between literal
// and node. The result type starts as boolean; the arithmetic and set cases replace it.
Checker::Operand Checker::binary(std::uint8_t code, Operand a, Operand b) {
    a = valueOf(a);
    b = valueOf(b);
    if (a.kind == Operand::Kind::bad || b.kind == Operand::Kind::bad) return bad();
    const Id ta = prog_.exprs[a.expr].type;
    const Id tb = prog_.exprs[b.expr].type;
    if (isError(ta) || isError(tb)) return bad();
    const bool setA = type(ta).kind == TypeKind::set;
    const bool setB = type(tb).kind == TypeKind::set;
    // Both operands must be manifest to fold. Otherwise x and y are 0 and the value computed from
    // them is not used.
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
        // One set operand makes this a set operation: the other must then be a set too, of an
        // equivalent type. Two operands that are not sets fall through to the integer rules shared
        // with div and mod.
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
        // Only the divisor has to be manifest here, so n div 0 is refused for a variable n too.
        // The test must stay ahead of the folding below, which would otherwise divide by zero.
        if ((code == O::OutDiv || code == O::OutMod) && manifest(b) && valueOfLiteral(b) == 0) {
            report(41);
            return bad();
        }
        // C++ division truncates toward zero: -7 div 2 gives -3 and -7 mod 2 gives -1. In 64 bits
        // -2147483648 div -1 is 2147483648, which the range check reports as 40.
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
        // Ordering takes integers, characters and, for <= and >= alone, sets; equality takes what
        // isScalar() accepts.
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
        // The right operand goes first: the left one can be the last expression only once the
        // right one is gone.
        dropIfLast(b.expr);
        dropIfLast(a.expr);
        return Operand{Operand::Kind::value, literal(literalKind, folded, e.type)};
    }
    return Operand{Operand::Kind::value, addExpr(std::move(e))};
}

}  // namespace semantic
