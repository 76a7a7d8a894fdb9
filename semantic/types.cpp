// Types: reading the types a declaration writes, the standard types, and the rules by which types agree.
//
// Agreement: every integer type and integer subrange mixes with every other (a value is range
// checked where it lands); char and its subranges likewise; boolean with boolean. Structured
// types agree when their structure does: arrays with equal index ranges (an open "1 ..
// parameter" array takes any length), agreeing elements and the same packing; records with the
// same fields (names and agreeing types, in order) and packing; sets with equal base ranges;
// pointers into the same collection.
#include <algorithm>
#include <limits>

#include "lexgram/outtokens.h"
#include "semantic/checker.h"

namespace semantic {

namespace O = lexgram::OutToken;

namespace {

// The storage of an integer range: the smallest of the standard sizes that holds it.
std::int32_t rangeSize(std::int64_t low, std::int64_t high) {
    // Signed and unsigned forms are both tried, so 0 .. 255 takes 1 byte, but -1 .. 255 fits
    // neither byte form and takes 2. A range outside both 16-bit forms gets 4.
    if ((low >= -128 && high <= 127) || (low >= 0 && high <= 255)) return 1;
    if ((low >= -32768 && high <= 32767) || (low >= 0 && high <= 65535)) return 2;
    return 4;
}

}  // namespace

Id Checker::newType(Type t) {
    prog_.types.push_back(std::move(t));
    return static_cast<Id>(prog_.types.size() - 1);
}

bool Checker::isError(Id t) const { return t == none || type(t).kind == TypeKind::error; }
bool Checker::isInteger(Id t) const {
    if (t == none) return false;
    const Type& x = type(t);
    return x.kind == TypeKind::integer || (x.kind == TypeKind::subrange && isInteger(x.base));
}
bool Checker::isChar(Id t) const {
    if (t == none) return false;
    const Type& x = type(t);
    return x.kind == TypeKind::charType || (x.kind == TypeKind::subrange && isChar(x.base));
}
bool Checker::isBoolean(Id t) const { return t != none && type(t).kind == TypeKind::boolean; }
bool Checker::isScalar(Id t) const {
    if (isOrdinal(t)) return true;
    const TypeKind k = type(t).kind;
    return k == TypeKind::pointer || k == TypeKind::set;
}
std::int64_t Checker::lowOf(Id t) const { return type(t).low; }
std::int64_t Checker::highOf(Id t) const { return type(t).high; }
std::int32_t Checker::sizeOf(Id t) const { return t == none ? 0 : type(t).size; }

bool Checker::equivalent(Id a, Id b) const {
    if (a == b || isError(a) || isError(b)) return true;
    const Type& x = type(a);
    const Type& y = type(b);
    // Ordinals are settled before the kinds are compared, because a subrange and a standard type
    // with the same bounds differ in kind and still agree. Bounds count here: 1 .. 10 agrees with
    // another 1 .. 10 but not with 1 .. 9.
    if (isInteger(a) || isChar(a) || isBoolean(a))
        return ((isInteger(a) && isInteger(b)) || (isChar(a) && isChar(b)) ||
                (isBoolean(a) && isBoolean(b))) &&
               x.low == y.low && x.high == y.high;
    if (x.kind != y.kind) return false;
    switch (x.kind) {
    case TypeKind::array:
        if (x.packed != y.packed || !equivalent(x.element, y.element)) return false;
        // With an open bound on either side the upper bounds are left out: 1 .. parameter agrees
        // with 1 .. 80 but not with 0 .. 79, whose lower bound differs.
        if (x.openBound || y.openBound)
            return (isChar(x.index) == isChar(y.index)) && lowOf(x.index) == lowOf(y.index);
        return equivalent(x.index, y.index);
    case TypeKind::set: return equivalent(x.base, y.base);
    case TypeKind::record:
        if (x.packed != y.packed || x.fields.size() != y.fields.size()) return false;
        for (std::size_t i = 0; i < x.fields.size(); ++i)
            if (x.fields[i].slot != y.fields[i].slot || !equivalent(x.fields[i].type, y.fields[i].type))
                return false;
        return true;
    // Comparing the collection and not the element also ends the recursion: a record in a
    // collection may hold a pointer into that same collection, and following elements would then
    // go round for ever.
    case TypeKind::pointer: return x.collection == y.collection;
    case TypeKind::condition:
    case TypeKind::priorityCondition: return true;
    default: return false;
    }
}

// Looser than equivalent for ordinals: the class has to match but the bounds are ignored, so a 0
// .. 9 target accepts a 0 .. 100 source. Other types must be equivalent.
bool Checker::compatible(Id target, Id source) const {
    if (isError(target) || isError(source)) return true;
    if (isInteger(target)) return isInteger(source);
    if (isChar(target)) return isChar(source);
    if (isBoolean(target)) return isBoolean(source);
    return equivalent(target, source);
}

// Builds a packed array 1 .. length of char once per length; later calls get the same Id from
// stringTypes_. Length 300 gives a 2-byte index; length 0 gives the empty range 1 .. 0, which
// subrangeType would refuse.
Id Checker::stringType(std::size_t length) {
    const auto found = stringTypes_.find(length);
    if (found != stringTypes_.end()) return found->second;
    Type index;
    index.kind = TypeKind::subrange;
    index.base = static_cast<Id>(StandardType::integer);
    index.low = 1;
    index.high = static_cast<std::int64_t>(length);
    index.size = rangeSize(1, index.high);
    const Id indexId = newType(std::move(index));
    Type t;
    t.kind = TypeKind::array;
    t.packed = true;
    t.index = indexId;
    t.element = static_cast<Id>(StandardType::charType);
    t.size = static_cast<std::int32_t>(length);
    const Id id = newType(std::move(t));
    stringTypes_.emplace(length, id);
    return id;
}

// Each collection has one pointer type, kept in pointerTypes_, so two pointers into it share an
// Id. The element type is read from the declaration when the pointer type is first asked for.
Id Checker::pointerType(Id collection) {
    const auto found = pointerTypes_.find(collection);
    if (found != pointerTypes_.end()) return found->second;
    Type t;
    t.kind = TypeKind::pointer;
    t.collection = collection;
    t.element = prog_.decls[collection].type;
    t.size = 2;
    t.name = "^" + prog_.decls[collection].name;
    const Id id = newType(std::move(t));
    pointerTypes_.emplace(collection, id);
    return id;
}

// TypeSpec: a standard type, array, record, packed array or record, set, pointer, subrange or
// type name (a condition type inside monitors).
Id Checker::typeSpec() {
    deeper(typeNesting_, 157);
    Id result = 0;
    const Token& t = next();
    switch (t.code) {
    case O::OutSignedInt: result = static_cast<Id>(StandardType::signedint); break;
    case O::OutUnsignedInt: result = static_cast<Id>(StandardType::unsignedint); break;
    case O::OutShortInt: result = static_cast<Id>(StandardType::shortint); break;
    case O::OutLongInt: result = static_cast<Id>(StandardType::longint); break;
    case O::OutStorageUnit: result = static_cast<Id>(StandardType::storageunit); break;
    case O::OutBoolean: result = static_cast<Id>(StandardType::boolean); break;
    case O::OutCharType: result = static_cast<Id>(StandardType::charType); break;
    case O::OutCondition: result = static_cast<Id>(StandardType::condition); break;
    case O::OutPriorityCondition: result = static_cast<Id>(StandardType::priorityCondition); break;
    case O::OutAddressType: notSupported("addresstype"); break;
    case O::OutArray: result = arrayType(false, false); break;
    case O::OutRecord: result = recordType(false); break;
    case O::OutPacked:
        if (accept(O::OutArray)) result = arrayType(true, false);
        else if (accept(O::OutRecord)) result = recordType(true);
        else damaged();
        break;
    case O::OutSet: {
        // A base that is itself wrong is not reported again. It must start at 0 and end at 15 or
        // below: 16 members fit the 2 bytes below at one bit each. The set is built even after a
        // report.
        const Id base = indexType(false);
        if (!isError(base)) {
            if (!isInteger(base)) report(99);
            else if (lowOf(base) != 0 || highOf(base) > 15) report(56);
        }
        Type s;
        s.kind = TypeKind::set;
        s.base = base;
        s.size = 2;
        result = newType(std::move(s));
        break;
    }
    case O::OutPointer: {
        const std::uint16_t slot = expectIdent();
        Operand c = nameOperand(slot);
        if (c.kind == Operand::Kind::collection) result = pointerType(c.decl);
        else if (c.kind != Operand::Kind::bad) report(87);
        break;
    }
    case O::OutSubrange: result = subrangeType(false); break;
    case O::OutIdent: {
        std::uint16_t second = 0;
        const bool qualified = accept(O::OutField);
        if (qualified) second = expectIdent();
        result = typeName(t.word, qualified, second);
        break;
    }
    default: damaged();
    }
    --typeNesting_;
    return result;
}

// A type name, or a module's exported type (m.t).
Id Checker::typeName(std::uint16_t slot, bool qualified, std::uint16_t second) {
    Operand op = nameOperand(slot);
    if (qualified && op.kind == Operand::Kind::module) {
        // The key has the module's declaration above the 16-bit name slot, so two different pairs
        // cannot collide: declaration 3 with slot 5 gives 196613. A component that is not exported
        // is reported like one that does not exist.
        const auto found = components_.find((static_cast<std::uint64_t>(op.decl) << 16) | second);
        if (found == components_.end() || !prog_.decls[found->second].exported) {
            reportName(33, second);
            return 0;
        }
        op = declOperand(found->second, op.readOnly);
    } else if (qualified && op.kind != Operand::Kind::bad) {
        report(79);
        return 0;
    }
    if (op.kind == Operand::Kind::bad) return 0;
    if (op.kind != Operand::Kind::typeName) {
        report(79);
        return 0;
    }
    // An unresolved forward type must not get through, because arrayType and recordType use the
    // size of a part at once. Pointers do not come this way: they name a collection, handled in
    // typeSpec.
    if (std::find(unresolvedForwards_.begin(), unresolvedForwards_.end(), op.decl) !=
        unresolvedForwards_.end()) {
        report(60);
        return 0;
    }
    return op.type;
}

// IndexType: char, a subrange or a type name. An array parameter's upper bound may be
// "parameter": the array then takes any length.
Id Checker::indexType(bool parameter) {
    const Token& t = next();
    switch (t.code) {
    case O::OutCharType: return static_cast<Id>(StandardType::charType);
    case O::OutSubrange: return subrangeType(parameter);
    case O::OutIdent: {
        std::uint16_t second = 0;
        const bool qualified = accept(O::OutField);
        if (qualified) second = expectIdent();
        return typeName(t.word, qualified, second);
    }
    default: damaged();
    }
}

// OutSubrange lower OutEndExpression (upper OutEndExpression | OutParameterBound).
Id Checker::subrangeType(bool parameter) {
    // Both bounds are read before either is judged, so the error returns below leave the stream
    // just past the subrange and checking can go on from there.
    const Operand low = expression();
    bool open = false;
    Operand high;
    if (parameter && accept(O::OutParameterBound)) open = true;
    else high = expression();
    std::int64_t lowValue = 0, highValue = 0;
    const Id lowType = manifestInteger(low, lowValue);
    Id highType = lowType;
    if (open) {
        // Stands in for the unknown upper bound while the size is worked out: 1 .. parameter is
        // sized as 1 .. 32767 and gets 2 bytes.
        highValue = std::max<std::int64_t>(lowValue, 32767);
    } else {
        highType = manifestInteger(high, highValue);
    }
    Type s;
    s.kind = TypeKind::subrange;
    s.low = lowValue;
    s.high = highValue;
    if (isError(lowType) || isError(highType)) return 0;
    if (!(isInteger(lowType) || isChar(lowType)) || !(isInteger(highType) || isChar(highType))) {
        report(57);
        return 0;
    }
    if (isInteger(lowType) != isInteger(highType)) {
        report(69);
        return 0;
    }
    if (!open && highValue < lowValue) {
        report(116);
        return 0;
    }
    s.base = isChar(lowType) ? static_cast<Id>(StandardType::charType)
                             : static_cast<Id>(StandardType::integer);
    s.size = isChar(lowType) ? 1 : rangeSize(lowValue, highValue);
    const Id id = newType(std::move(s));
    if (open) {
        // The open bound is only a marker on the array; the index keeps the lower bound.
        prog_.types[id].high = lowValue;
    }
    openBound_ = open;
    return id;
}

// ArrayType: OutArray IndexType TypeSpec.
Id Checker::arrayType(bool packed, bool parameter) {
    // A char or named index does not set openBound_, so a value left by an earlier subrange has to
    // be cleared first.
    openBound_ = false;
    const Id index = indexType(parameter);
    // Copied before the element is read, because an element that is itself an array runs this
    // method again and resets openBound_.
    const bool open = openBound_;
    openBound_ = false;
    const Id element = typeSpec();
    if (isError(index)) return 0;
    if (!isInteger(index) && !isChar(index)) {
        report(55);
        return 0;
    }
    // A subrange may hold larger values by itself, yet not as an index: 0 .. 40000 is refused
    // here. An open index arrives with its high equal to its low, so its lower bound decides.
    if (isInteger(index) && (lowOf(index) < -32768 || highOf(index) > 32767)) {
        report(72);
        return 0;
    }
    Type a;
    a.kind = TypeKind::array;
    a.packed = packed;
    a.index = index;
    a.element = element;
    a.openBound = open;
    // An open array gets size 0, as its length is not known here. Otherwise 1 .. 3 with 2-byte
    // elements gives 3 * 2 = 6. The product is formed in 64 bits and cut to the 32-bit maximum
    // afterwards, so it cannot wrap to a small size.
    const std::int64_t count = open ? 0 : highOf(index) - lowOf(index) + 1;
    const std::int64_t size = count * sizeOf(element);
    a.size = static_cast<std::int32_t>(std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max()));
    return newType(std::move(a));
}

// RecordType: OutRecord { OutVar OutIdent TypeSpec } OutEndRecord.
Id Checker::recordType(bool packed) {
    Type r;
    r.kind = TypeKind::record;
    r.packed = packed;
    std::int64_t offset = 0;
    while (!accept(O::OutEndRecord)) {
        expect(O::OutVar);
        const std::uint16_t slot = expectIdent();
        const Id fieldType = typeSpec();
        for (const Field& f : r.fields)
            if (f.slot == slot) report(128);
        Field f;
        f.slot = slot;
        // The stream check does not compare slots with the length of the name table, so a slot
        // past its end gets an empty name here.
        f.name = slot < names_.size() ? names_[slot] : std::string();
        f.type = fieldType;
        f.offset = static_cast<std::int32_t>(std::min<std::int64_t>(offset, std::numeric_limits<std::int32_t>::max()));
        // Fields follow each other without gaps, packed or not: a 1-byte field and then a 2-byte
        // one get offsets 0 and 1, and the record measures 3. The sum runs in 64 bits and is cut
        // when stored.
        offset += sizeOf(fieldType);
        r.fields.push_back(std::move(f));
    }
    r.size = static_cast<std::int32_t>(std::min<std::int64_t>(offset, std::numeric_limits<std::int32_t>::max()));
    return newType(std::move(r));
}

}  // namespace semantic
