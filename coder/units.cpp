// The program's units. Storage: a module's or monitor's variables are global data; a routine's,
// process's, initially part's or block's variables are frame bytes of the routine that holds
// them. Order of running, as the machine's tables give it: for each module or monitor, in the
// order of the program text, its variables' first values, its asserts and its nested modules
// and monitors (each completely), then its initially part; then every process in text order.
// A monitor's exported routines are its entries: each enters the monitor first and leaves it
// wherever it returns.
#include <algorithm>

#include "coder/generator.h"
#include "vm/library.h"

namespace coder {

using semantic::DeclKind;
using semantic::ScopeKind;
using semantic::Storage;

Generator::Generator(const semantic::CheckedProgram& program)
    : p_(program), layout_(program), homes_(program.decls.size()) {}

vm::Program Generator::run() {
    for (const std::string& name : p_.files) files_.push_back(b_.file(name));
    if (p_.scopes.empty()) return b_.finish();
    // Programs take two or three words of code a node; four leave room without a copy.
    b_.reserve(4 * (p_.exprs.size() + p_.stmts.size()));
    declareRoutines(0);
    unitInitialisation(0);
    return b_.finish();
}

void Generator::note(const std::string& file, std::int32_t line, const std::string& message) {
    diagnostics_.push_back({file, line, message});
}

void Generator::lineMark(std::uint16_t file, std::uint16_t line) {
    stmtFile_ = file;
    stmtLine_ = line;
    if (file >= files_.size()) return;
    if (file == lastFile_ && line == lastLine_) return;
    b_.line(files_[file], line);
    lastFile_ = file;
    lastLine_ = line;
}

std::string Generator::qualifiedName(Id decl) const {
    std::string name = p_.decls[decl].name;
    for (Id s = p_.decls[decl].scope; s > 0; s = p_.scopes[s].parent) {
        const Id owner = p_.scopes[s].decl;
        if (owner != semantic::none && (p_.scopes[s].kind == ScopeKind::module ||
                                        p_.scopes[s].kind == ScopeKind::monitor))
            name = p_.decls[owner].name + "." + name;
    }
    return name;
}

int Generator::monitorOf(Id scope) const {
    for (Id s = scope; s >= 0; s = p_.scopes[s].parent) {
        if (p_.scopes[s].kind == ScopeKind::monitor) {
            const auto found = monitors_.find(s);
            return found == monitors_.end() ? -1 : found->second;
        }
        if (p_.scopes[s].kind == ScopeKind::module) return -1;
    }
    return -1;
}

// Every routine with a body gets its index first, so that calls may come before bodies.
void Generator::declareRoutines(Id scopeId) {
    const semantic::Scope& scope = p_.scopes[scopeId];
    if (scope.kind == ScopeKind::monitor && scope.decl != semantic::none)
        monitors_[scopeId] = b_.monitor(qualifiedName(scope.decl));
    for (Id d : scope.decls) {
        const semantic::Decl& decl = p_.decls[d];
        if ((decl.kind == DeclKind::procedure || decl.kind == DeclKind::function) &&
            !decl.external && decl.unit != semantic::none) {
            std::int32_t words = 0;
            for (Id f : p_.scopes[decl.unit].formals) {
                const semantic::Type& t = p_.types[p_.decls[f].type];
                words += t.kind == semantic::TypeKind::array && t.openBound ? 2 : 1;
            }
            routines_[d] = b_.routine(qualifiedName(d), words,
                                      decl.kind == DeclKind::function ? 1 : 0);
        }
        if ((decl.kind == DeclKind::module || decl.kind == DeclKind::monitor) &&
            decl.unit != semantic::none)
            declareRoutines(decl.unit);
    }
}

// A module or monitor (or the compilation unit, scope 0), with everything inside it.
void Generator::unitInitialisation(Id scopeId) {
    const semantic::Scope& scope = p_.scopes[scopeId];
    const std::string name = scope.decl == semantic::none ? "program" : qualifiedName(scope.decl);

    // Its declarations in the order of the text: its own variables' first values and its
    // asserts, and between them each nested module or monitor, initialised completely where it
    // stands. An assert stands before a nested module when it comes before the module's heading
    // in the same file.
    std::size_t from = 0, nextAssert = 0;
    const auto ownPart = [&](std::size_t to, const semantic::Decl* nested) {
        std::size_t lastAssert = nextAssert;
        for (; lastAssert < scope.body.size(); ++lastAssert) {
            const semantic::Stmt& s = p_.stmts[scope.body[lastAssert]];
            if (nested != nullptr && (s.file != nested->file || s.line > nested->line)) break;
        }
        bool work = lastAssert > nextAssert;
        for (std::size_t i = from; i < to; ++i) {
            const semantic::Decl& decl = p_.decls[scope.decls[i]];
            if ((decl.kind == DeclKind::variable &&
                 (decl.value != semantic::none || !layout_.startsAtZero(decl.type))) ||
                (decl.kind == DeclKind::constant && !decl.manifest && decl.value != semantic::none))
                work = true;
        }
        if (work) {
            b_.initially(startRoutine(name + ".data", 0, 0, scopeId));
            lineMark(scope.file, scope.line);
            for (nextAssert = declarations(scopeId, false, from, to, nextAssert);
                 nextAssert < lastAssert; ++nextAssert)
                statement(scope.body[nextAssert]);
            leaveAndReturn(false);
            finishRoutine();
        }
        from = to;
    };
    for (std::size_t i = 0; i < scope.decls.size(); ++i) {
        const semantic::Decl& decl = p_.decls[scope.decls[i]];
        if ((decl.kind == DeclKind::module || decl.kind == DeclKind::monitor) &&
            decl.unit != semantic::none && !decl.external) {
            ownPart(i, &decl);
            unitInitialisation(decl.unit);
        }
    }
    ownPart(scope.decls.size(), nullptr);
    for (Id d : scope.decls)
        if (routines_.count(d) != 0) routineBody(d);

    if (scope.initially != semantic::none) {
        const semantic::Scope& part = p_.scopes[scope.initially];
        b_.initially(startRoutine(name + ".initially", 0, 0, scope.initially));
        lineMark(part.file, part.line);
        blockCode(scope.initially);
        leaveAndReturn(false);
        finishRoutine();
    }
    for (Id process : scope.processes) processBody(process, name);
}

int Generator::startRoutine(const std::string& name, std::int32_t paramWords,
                            std::int32_t results, Id scope) {
    r_ = RoutineState{};
    r_.index = b_.routine(name, paramWords, results);
    r_.paramWords = paramWords;
    checked_ = p_.scopes[scope].checked;
    lastFile_ = lastLine_ = -1;
    b_.begin(r_.index);
    return r_.index;
}

void Generator::finishRoutine() { b_.setLocalBytes(r_.index, r_.mostBytes); }

void Generator::routineBody(Id d) {
    const semantic::Decl& decl = p_.decls[d];
    const semantic::Scope& scope = p_.scopes[decl.unit];
    r_ = RoutineState{};
    r_.index = routines_.at(d);
    r_.function = decl.kind == DeclKind::function;
    checked_ = scope.checked;
    lastFile_ = lastLine_ = -1;
    b_.begin(r_.index);
    std::int32_t word = 0;
    for (Id f : scope.formals) {
        const semantic::Decl& formal = p_.decls[f];
        const semantic::Type& t = p_.types[formal.type];
        const bool open = t.kind == semantic::TypeKind::array && t.openBound;
        homes_[f] = Home{Home::frame, word * 4,
                         formal.storage == Storage::valueParameter &&
                             !layout_.structured(formal.type)};
        word += open ? 2 : 1;
    }
    r_.paramWords = word;
    if (decl.exported) r_.monitor = monitorOf(decl.scope);
    lineMark(decl.file, decl.line);
    if (r_.monitor >= 0) b_.emit(vm::Op::ENTER, r_.monitor);
    blockCode(decl.unit);
    if (r_.function) {
        // Reaching the end of a function without `return (e)` stops the program. The error
        // names the function's heading: the checked program keeps no line for its end.
        lineMark(decl.file, decl.line);
        b_.emit(vm::Op::NORETURN);
    } else {
        leaveAndReturn(false);
    }
    finishRoutine();
}

void Generator::processBody(Id d, const std::string& module) {
    const semantic::Decl& decl = p_.decls[d];
    if (decl.unit == semantic::none) return;
    const semantic::Scope& scope = p_.scopes[decl.unit];
    const int routine = startRoutine(module + "." + decl.name, 0, 0, decl.unit);
    lineMark(scope.file, scope.line);
    blockCode(decl.unit);
    leaveAndReturn(false);
    finishRoutine();
    b_.process(decl.name, module, routine, static_cast<std::int32_t>(scope.memoryBytes));
}

void Generator::leaveAndReturn(bool value) {
    if (r_.monitor >= 0) b_.emit(vm::Op::LEAVE, r_.monitor);
    b_.emit(value ? vm::Op::RETV : vm::Op::RET);
}

std::int32_t Generator::frameBytes(std::int32_t bytes) {
    const std::int32_t align = bytes >= 4 ? 4 : (bytes >= 2 ? 2 : 1);
    r_.localBytes = (r_.localBytes + align - 1) / align * align;
    const std::int32_t offset = r_.localBytes;
    r_.localBytes += std::max<std::int32_t>(bytes, 1);
    r_.mostBytes = std::max(r_.mostBytes, r_.localBytes);
    return frameOffset(offset);
}

std::int32_t Generator::frameOffset(std::int32_t localOffset) const {
    return vm::localBase(r_.paramWords) + localOffset;
}

std::int32_t Generator::temporary() { return frameBytes(4); }

Generator::Home Generator::home(Id d) {
    if (homes_[d]) return *homes_[d];
    // A declaration met before its scope's declarations were gone through: a module's data.
    const semantic::Decl& decl = p_.decls[d];
    const std::int32_t bytes = std::max<std::int32_t>(layout_.size(decl.type), 1);
    Home h{Home::global, b_.global(bytes, bytes >= 4 ? 4 : (bytes >= 2 ? 2 : 1)), false};
    homes_[d] = h;
    return h;
}

// The stored declarations decls[from, to) of a scope get their homes and, in order, their first
// values, with the asserts of the scope's body from `nextAssert` on that stand among them (in the
// same file, on an earlier line than a declaration) checked where they stand; the index of the
// first body entry not yet generated is the result. In a frame the routine's bytes start zeroed,
// but a block entered again must start afresh, so frame variables are always given their first
// value.
std::size_t Generator::declarations(Id scopeId, bool inFrame, std::size_t from, std::size_t to,
                                    std::size_t nextAssert) {
    const semantic::Scope& scope = p_.scopes[scopeId];
    for (std::size_t i = from; i < std::min(to, scope.decls.size()); ++i) {
        const Id d = scope.decls[i];
        const semantic::Decl& decl = p_.decls[d];
        for (; nextAssert < scope.body.size(); ++nextAssert) {
            const semantic::Stmt& s = p_.stmts[scope.body[nextAssert]];
            if (s.kind != semantic::StmtKind::assert || s.file != decl.file || s.line >= decl.line)
                break;
            statement(scope.body[nextAssert]);
        }
        const bool stored = decl.kind == DeclKind::variable ||
                            (decl.kind == DeclKind::constant && !decl.manifest &&
                             decl.value != semantic::none);
        if (!stored || std::find(scope.formals.begin(), scope.formals.end(), d) !=
                           scope.formals.end())
            continue;
        if (!homes_[d]) {
            if (inFrame)
                homes_[d] = Home{Home::frame, frameBytes(layout_.size(decl.type)), false};
            else
                home(d);
        }
        if (inFrame || decl.value != semantic::none || !layout_.startsAtZero(decl.type)) {
            lineMark(decl.file, decl.line);
            initialiseDeclaration(d);
        }
    }
    return nextAssert;
}

// A routine's, process's, initially part's or block's declarations, then its statements.
void Generator::blockCode(Id scopeId) {
    const semantic::Scope& scope = p_.scopes[scopeId];
    const std::vector<Id>& body = scope.body;
    for (std::size_t i = declarations(scopeId, true, 0, scope.decls.size(), 0);
         i < body.size(); ++i)
        statement(body[i]);
}

void Generator::initialiseDeclaration(Id d) {
    const semantic::Decl& decl = p_.decls[d];
    const Home h = home(d);
    const vm::Op address = h.kind == Home::global ? vm::Op::GLOBAL : vm::Op::LOCAL;
    const std::int32_t bytes = layout_.size(decl.type);
    if (layout_.structured(decl.type)) {
        b_.emit(address, h.offset);
        if (decl.value != semantic::none)
            place(decl.value);
        else
            b_.emit(vm::Op::STRING, b_.constant(layout_.startBytes(decl.type)));
        b_.emit(vm::Op::COPY, bytes);
        return;
    }
    b_.emit(address, h.offset);
    if (decl.value != semantic::none) {
        value(decl.value);
    } else {
        const std::int64_t low = layout_.low(decl.type), high = layout_.high(decl.type);
        b_.emit(vm::Op::PUSH, static_cast<std::int32_t>(low > 0 || high < 0 ? low : 0));
    }
    b_.emit(storeOp(layout_.access(decl.type)));
}

}  // namespace coder
