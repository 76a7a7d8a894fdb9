// Expressions, places and calls.
//   value(e)  leaves e's value (a scalar) or, for an array or record, the address of its bytes;
//   place(e)  leaves the address of the variable e names (for a scalar value parameter, the
//             address of its frame word);
//   a call    pushes its arguments left to right as the formals say (a value: the value; a
//             structured value or a var: the address; `1 .. parameter`: the address and the
//             length), then CALL or, for the run-time library, CALLX with the library's shapes.
// A var argument whose variable is stored in another width than the formal expects (a
// subrange in one byte passed to a var signedint, for instance) goes through a frame word,
// copied in before the call and back, range-checked, after it: the routine never writes more
// bytes than the variable has.
#include <climits>

#include "coder/generator.h"
#include "vm/library.h"

namespace coder {

using semantic::BinaryOp;
using semantic::DeclKind;
using semantic::ExprKind;
using semantic::Storage;
using semantic::TypeKind;

namespace {

// The name a diagnostic gives an include file: its last component.
std::string baseName(const std::string& file) {
    const std::size_t cut = file.find_last_of("\\/:");
    return cut == std::string::npos ? file : file.substr(cut + 1);
}

bool machineDependent(const std::string& file) {
    const std::string name = baseName(file);
    for (std::string_view m : vm::machineDependentIncludes)
        if (name == m || name == m.substr(2)) return true;  // installed without "pc" or "ti"
    return false;
}

}  // namespace

void Generator::rangeCheck(Id type) {
    const std::int64_t low = layout_.low(type), high = layout_.high(type);
    if (low <= INT32_MIN && high >= INT32_MAX) return;
    b_.emit(vm::Op::CHECK, static_cast<std::int32_t>(low), static_cast<std::int32_t>(high));
}

void Generator::value(Id id) {
    const semantic::Expr& e = p_.exprs[id];
    if (layout_.structured(e.type)) {
        place(id);
        return;
    }
    switch (e.kind) {
    case ExprKind::integerLiteral:
    case ExprKind::booleanLiteral:
    case ExprKind::charLiteral: b_.emit(vm::Op::PUSH, static_cast<std::int32_t>(e.value)); break;
    case ExprKind::stringLiteral: place(id); break;
    case ExprKind::constList: {
        // A set value: its manifest elements folded, the others added at run time.
        std::int64_t bits = 0;
        std::vector<Id> computed;
        for (Id element : e.args) {
            const semantic::Expr& x = p_.exprs[element];
            if (x.kind == ExprKind::integerLiteral && x.value >= 0 && x.value < 16)
                bits |= std::int64_t{1} << x.value;
            else
                computed.push_back(element);
        }
        b_.emit(vm::Op::PUSH, static_cast<std::int32_t>(bits));
        for (Id element : computed) {
            value(element);
            b_.emit(vm::Op::BIT);
            b_.emit(vm::Op::OR);
        }
        break;
    }
    case ExprKind::nilPointer: b_.emit(vm::Op::PUSH, 0); break;
    case ExprKind::name: {
        const semantic::Decl& decl = p_.decls[e.decl];
        if (decl.kind == DeclKind::constant && decl.manifest && decl.value != semantic::none)
            value(decl.value);
        else
            load(id);
        break;
    }
    case ExprKind::field:
    case ExprKind::subscript:
    case ExprKind::element: load(id); break;
    case ExprKind::call: call(e); break;
    case ExprKind::negate:
        value(e.left);
        b_.emit(vm::Op::NEG);
        break;
    case ExprKind::notOp:
        value(e.left);
        b_.emit(vm::Op::NOT);
        break;
    case ExprKind::binary: binary(e); break;
    case ExprKind::convert:
        value(e.left);
        if (e.checked && checking()) rangeCheck(e.type);
        break;
    case ExprKind::ord:
    case ExprKind::longOp: value(e.left); break;
    case ExprKind::chr:
        value(e.left);
        if (checking()) b_.emit(vm::Op::CHECK, 0, 255);
        break;
    case ExprKind::empty:
        place(e.left);
        b_.emit(vm::Op::EMPTY);
        break;
    }
}

void Generator::binary(const semantic::Expr& e) {
    switch (e.op) {
    case BinaryOp::andOp:
    case BinaryOp::orOp:
    case BinaryOp::implies: shortCircuit(e); return;
    default: break;
    }
    const bool sets = p_.types[p_.exprs[e.left].type].kind == TypeKind::set;
    value(e.left);
    value(e.right);
    switch (e.op) {
    case BinaryOp::add: b_.emit(vm::Op::ADD); break;
    case BinaryOp::subtract: b_.emit(vm::Op::SUB); break;
    case BinaryOp::multiply: b_.emit(vm::Op::MUL); break;
    case BinaryOp::div: b_.emit(vm::Op::DIV); break;
    case BinaryOp::mod: b_.emit(vm::Op::MOD); break;
    case BinaryOp::equal: b_.emit(vm::Op::EQ); break;
    case BinaryOp::notEqual: b_.emit(vm::Op::NE); break;
    case BinaryOp::less: b_.emit(vm::Op::LT); break;
    case BinaryOp::lessEqual: b_.emit(sets ? vm::Op::SUBSET : vm::Op::LE); break;
    case BinaryOp::greater: b_.emit(vm::Op::GT); break;
    case BinaryOp::greaterEqual:
        if (sets) {
            b_.emit(vm::Op::SWAP);
            b_.emit(vm::Op::SUBSET);
        } else {
            b_.emit(vm::Op::GE);
        }
        break;
    case BinaryOp::in: b_.emit(vm::Op::IN); break;
    case BinaryOp::notIn:
        b_.emit(vm::Op::IN);
        b_.emit(vm::Op::NOT);
        break;
    case BinaryOp::setUnion: b_.emit(vm::Op::OR); break;
    case BinaryOp::setIntersection: b_.emit(vm::Op::AND); break;
    case BinaryOp::setDifference:
        b_.emit(vm::Op::COMPLEMENT);
        b_.emit(vm::Op::AND);
        break;
    case BinaryOp::andOp:
    case BinaryOp::orOp:
    case BinaryOp::implies: break;
    }
}

// a and b:  a DUP JUMPF end DROP b end:     a or b:  a DUP JUMPT end DROP b end:
// a -> b:   a NOT DUP JUMPT end DROP b end:
void Generator::shortCircuit(const semantic::Expr& e) {
    const vm::Label end = b_.label();
    value(e.left);
    if (e.op == BinaryOp::implies) b_.emit(vm::Op::NOT);
    b_.emit(vm::Op::DUP);
    b_.emit(e.op == BinaryOp::andOp ? vm::Op::JUMPF : vm::Op::JUMPT, end);
    b_.emit(vm::Op::DROP);
    value(e.right);
    b_.place(end);
}

bool Generator::isOpenParameter(Id id) const {
    const semantic::Expr& e = p_.exprs[id];
    if (e.kind != ExprKind::name) return false;
    const semantic::Decl& decl = p_.decls[e.decl];
    const semantic::Type& t = p_.types[decl.type];
    return (decl.storage == Storage::valueParameter || decl.storage == Storage::varParameter) &&
           t.kind == TypeKind::array && t.openBound;
}

void Generator::constantPlace(Id valueExpr, Id type) {
    b_.emit(vm::Op::STRING, b_.constant(layout_.constantBytes(valueExpr, type)));
}

void Generator::place(Id id) {
    const semantic::Expr& e = p_.exprs[id];
    switch (e.kind) {
    case ExprKind::name: {
        const semantic::Decl& decl = p_.decls[e.decl];
        if (decl.kind == DeclKind::constant && decl.manifest && decl.value != semantic::none) {
            constantPlace(decl.value, decl.type);
            return;
        }
        const Home h = home(e.decl);
        const bool byAddress = decl.storage == Storage::varParameter ||
                               (decl.storage == Storage::valueParameter && !h.word);
        if (h.kind == Home::frame)
            b_.emit(byAddress ? vm::Op::LOADL : vm::Op::LOCAL, h.offset);
        else
            b_.emit(vm::Op::GLOBAL, h.offset);
        return;
    }
    case ExprKind::stringLiteral:
    case ExprKind::constList: constantPlace(id, e.type); return;
    case ExprKind::field: {
        place(e.left);
        const std::int32_t offset = layout_.fieldOffset(p_.exprs[e.left].type, e.field);
        if (offset != 0) b_.emit(vm::Op::ADDI, offset);
        return;
    }
    case ExprKind::subscript: {
        place(e.left);
        const semantic::Type& array = p_.types[p_.exprs[e.left].type];
        const std::int32_t low = static_cast<std::int32_t>(layout_.low(array.index));
        const std::int32_t element = layout_.size(array.element);
        // INDEX checks the subscript against the index type itself: a conversion to that type
        // is left to it, so that the error says what went wrong.
        Id index = e.args.at(0);
        while (p_.exprs[index].kind == ExprKind::convert) index = p_.exprs[index].left;
        value(index);
        if (!checking()) {
            b_.emit(vm::Op::INDEXU, low, element);
        } else if (array.openBound) {
            // i beyond the length becomes low - 1, which INDEX refuses:
            //   a i DUP len GT OVER ADDI(1-low) MUL SUB INDEX
            b_.emit(vm::Op::DUP);
            arrayLength(e.left);
            b_.emit(vm::Op::GT);
            b_.emit(vm::Op::OVER);
            b_.emit(vm::Op::ADDI, 1 - low);
            b_.emit(vm::Op::MUL);
            b_.emit(vm::Op::SUB);
            b_.emit(vm::Op::INDEX, low, INT32_MAX, element);
        } else {
            b_.emit(vm::Op::INDEX, low, static_cast<std::int32_t>(layout_.high(array.index)),
                    element);
        }
        return;
    }
    case ExprKind::element:
        value(e.left);
        b_.emit(vm::Op::DEREF);
        return;
    default:
        // A value that is not a variable (a call's result, say) has no place; callers never
        // ask for one, as the checked program guarantees.
        value(id);
        return;
    }
}

Access Generator::placeAccess(Id id) const {
    const semantic::Expr& e = p_.exprs[id];
    if (e.kind == ExprKind::name) {
        if (e.decl != semantic::none && homes_[e.decl] && homes_[e.decl]->word)
            return Access::word;
    }
    return layout_.access(e.type);
}

void Generator::load(Id id) {
    place(id);
    if (!layout_.structured(p_.exprs[id].type)) b_.emit(loadOp(placeAccess(id)));
}

void Generator::store(Id target) { b_.emit(storeOp(placeAccess(target))); }

void Generator::arrayLength(Id actual) {
    const semantic::Expr& e = p_.exprs[actual];
    if (isOpenParameter(actual)) {
        b_.emit(vm::Op::LOADL, home(e.decl).offset + 4);
    } else if (e.kind == ExprKind::stringLiteral) {
        b_.emit(vm::Op::PUSH, static_cast<std::int32_t>(e.text.size()));
    } else {
        b_.emit(vm::Op::PUSH, layout_.length(e.type));
    }
}

void Generator::openArrayArgument(Id actual) {
    place(actual);
    arrayLength(actual);
}

// The frame word that stands for `actual`, read and written by the routine with `access`:
// its address pushed, the variable's value copied in.
void Generator::throughWord(Id actual, Access access, std::vector<CopyBack>& copies) {
    const std::int32_t word = temporary();
    b_.emit(vm::Op::LOCAL, word);
    load(actual);
    b_.emit(storeOp(access));
    b_.emit(vm::Op::LOCAL, word);
    copies.push_back({actual, word, access});
}

void Generator::fieldPlace(Id record, std::int32_t field) {
    place(record);
    const std::int32_t offset = layout_.fieldOffset(p_.exprs[record].type, field);
    if (offset != 0) b_.emit(vm::Op::ADDI, offset);
}

// The run-time library keeps a stringValue's length in 2 bytes before the text and a timeOfDay's
// fields in 2 bytes each (vm/library.h); the program stores them in their types' sizes. Such an
// argument goes through frame bytes in the library's layout, filled from the record first (a
// stringValue) and copied back field by field after the call (when the routine may change it).
void Generator::libraryRecord(Id actual, CopyBack::Kind kind, bool var,
                              std::vector<CopyBack>& copies) {
    if (kind == CopyBack::string) {
        const std::int32_t bytes = frameBytes(vm::stringValueBytes);
        b_.emit(vm::Op::LOCAL, bytes + vm::stringLengthOffset);
        fieldPlace(actual, 0);
        b_.emit(loadOp(layout_.access(p_.types[p_.exprs[actual].type].fields[0].type)));
        b_.emit(vm::Op::STORE16);
        b_.emit(vm::Op::LOCAL, bytes + vm::stringTextOffset);
        fieldPlace(actual, 1);
        b_.emit(vm::Op::COPY, vm::maxString);
        b_.emit(vm::Op::LOCAL, bytes);
        if (var) copies.push_back({actual, bytes, Access::halfSigned, CopyBack::string});
        return;
    }
    const std::int32_t bytes = frameBytes(vm::timeOfDayBytes);
    b_.emit(vm::Op::LOCAL, bytes);
    copies.push_back({actual, bytes, Access::halfSigned, CopyBack::time});
}

void Generator::copyBack(const std::vector<CopyBack>& copies) {
    for (const CopyBack& c : copies) {
        const std::vector<semantic::Field>& fields = p_.types[p_.exprs[c.actual].type].fields;
        switch (c.kind) {
        case CopyBack::scalar:
            place(c.actual);
            b_.emit(vm::Op::LOCAL, c.word);
            b_.emit(loadOp(c.access));
            if (checking()) rangeCheck(p_.exprs[c.actual].type);
            store(c.actual);
            break;
        case CopyBack::string:
            fieldPlace(c.actual, 0);
            b_.emit(vm::Op::LOCAL, c.word + vm::stringLengthOffset);
            b_.emit(vm::Op::LOAD16S);
            if (checking()) rangeCheck(fields[0].type);
            b_.emit(storeOp(layout_.access(fields[0].type)));
            fieldPlace(c.actual, 1);
            b_.emit(vm::Op::LOCAL, c.word + vm::stringTextOffset);
            b_.emit(vm::Op::COPY, vm::maxString);
            break;
        case CopyBack::time:
            for (std::int32_t f = 0; f < static_cast<std::int32_t>(fields.size()); ++f) {
                fieldPlace(c.actual, f);
                b_.emit(vm::Op::LOCAL, c.word + 2 * f);
                b_.emit(vm::Op::LOAD16S);
                if (checking()) rangeCheck(fields[f].type);
                b_.emit(storeOp(layout_.access(fields[f].type)));
            }
            break;
        }
    }
}

void Generator::call(const semantic::Expr& e) {
    const semantic::Decl& routine = p_.decls[e.decl];
    if (routine.external) {
        libraryCall(e, routine);
        return;
    }
    const auto index = routines_.find(e.decl);
    if (index == routines_.end() || routine.unit == semantic::none) return;
    const std::vector<Id>& formals = p_.scopes[routine.unit].formals;
    std::vector<CopyBack> copies;
    for (std::size_t i = 0; i < e.args.size() && i < formals.size(); ++i) {
        const semantic::Decl& formal = p_.decls[formals[i]];
        const Id actual = e.args[i];
        const semantic::Type& t = p_.types[formal.type];
        if (t.kind == TypeKind::array && t.openBound) {
            openArrayArgument(actual);
        } else if (formal.storage == Storage::varParameter && !layout_.structured(formal.type) &&
                   placeAccess(actual) != layout_.access(formal.type)) {
            throughWord(actual, layout_.access(formal.type), copies);
        } else if (formal.storage == Storage::varParameter) {
            place(actual);
        } else {
            value(actual);
        }
    }
    b_.emit(vm::Op::CALL, index->second);
    copyBack(copies);
}

void Generator::libraryCall(const semantic::Expr& e, const semantic::Decl& routine) {
    const auto id = vm::findLibraryRoutine(routine.name);
    const std::string& file = stmtFile_ < p_.files.size() ? p_.files[stmtFile_] : std::string();
    const bool function = routine.kind == DeclKind::function;
    auto refuse = [&](const std::string& message) {
        note(file, stmtLine_, message);
        if (function) b_.emit(vm::Op::PUSH, 0);  // the expression around it still gets a word
    };
    if (!id) {
        const std::string declaredIn =
            routine.file < p_.files.size() ? p_.files[routine.file] : std::string();
        refuse(machineDependent(declaredIn)
                   ? routine.name + " is machine-dependent and not supported yet"
                   : routine.name + " is not a routine of the run-time library");
        return;
    }
    const vm::LibraryRoutine& row = vm::libraryRoutine(*id);
    const std::string otherwise =
        routine.name + " is declared otherwise than the run-time library's " + routine.name;
    if (row.paramCount != static_cast<int>(e.args.size()) ||
        row.resultWords != (function ? 1 : 0)) {
        refuse(otherwise);
        return;
    }
    std::vector<bool> var(e.args.size(), false);
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        if (routine.unit != semantic::none && i < p_.scopes[routine.unit].formals.size())
            var[i] = p_.decls[p_.scopes[routine.unit].formals[i]].storage == Storage::varParameter;
        const vm::Shape shape = row.params[i];
        const semantic::Type& t = p_.types[p_.exprs[e.args[i]].type];
        const std::size_t fields =
            shape == vm::Shape::String ? 2 : (shape == vm::Shape::Time ? 4 : 0);
        if (fields != 0 && (t.kind != TypeKind::record || t.fields.size() != fields)) {
            refuse(otherwise);
            return;
        }
    }
    std::vector<CopyBack> copies;
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        const Id actual = e.args[i];
        switch (row.params[i]) {
        case vm::Shape::Value: value(actual); break;
        case vm::Shape::Text:
        case vm::Shape::VarText: openArrayArgument(actual); break;
        case vm::Shape::VarInt:
            if (placeAccess(actual) == Access::halfSigned)
                place(actual);
            else
                throughWord(actual, Access::halfSigned, copies);
            break;
        case vm::Shape::VarBool: place(actual); break;
        case vm::Shape::String: libraryRecord(actual, CopyBack::string, var[i], copies); break;
        case vm::Shape::Time: libraryRecord(actual, CopyBack::time, true, copies); break;
        }
    }
    b_.emit(vm::Op::CALLX, b_.external(routine.name));
    copyBack(copies);
}

}  // namespace coder
