// The checker's cursor over the tokens, its reports, and scopes: declaring, binding, finding
// names, imports and exports.
#include <algorithm>
#include <unordered_set>

#include "lexgram/outtokens.h"
#include "semantic/checker.h"

namespace semantic {

namespace O = lexgram::OutToken;

Checker::Checker(const TokenStream& stream, const std::vector<std::string>& names, Diagnostics& out)
    : stream_(stream), names_(names), out_(out), current_(stream.at(0)) {}

// Moves the cursor to the token at `offset`, through the marks before it.
void Checker::advance(std::uint32_t offset) {
    for (current_ = stream_.at(offset);; current_ = stream_.at(current_.next)) {
        const Token& t = current_;
        if (t.code == O::OutLineMark) {
            // Marks change only the mark fields. next() copies them to line_ and file_ when a
            // token is taken, so reports keep naming the line of the last token taken although the
            // cursor has already passed the marks after it.
            markLine_ = t.word;
        } else if (t.code == O::OutFileMark) {
            markFile_ = stream_.text(t);
            // A file keeps the index of its first appearance: with an empty list at the start,
            // marks for a, b and a again give 0, 1 and 0.
            const auto [where, added] =
                fileIndexes_.try_emplace(markFile_, static_cast<std::uint16_t>(prog_.files.size()));
            if (added) {
                // Indexes are 16 bits wide; stopping at 65535 files keeps the cast above from
                // wrapping.
                if (prog_.files.size() >= 65535) damaged();
                prog_.files.emplace_back(markFile_);
            }
            markFileIndex_ = where->second;
        } else {
            return;
        }
    }
}

Token Checker::next() {
    const Token t = current_;
    // The position must be copied before advance(), which may overwrite the mark fields with those
    // of the following token. OutEndProgram is returned without moving, so it can be taken again
    // and nothing is read past it.
    line_ = markLine_;
    file_ = markFile_;
    fileIndex_ = markFileIndex_;
    if (t.code != O::OutEndProgram) {
        advance(t.next);
        peeked_ = false;
        taken_ = t.next;
    }
    return t;
}

bool Checker::accept(std::uint8_t code) {
    if (peek().code != code) return false;
    next();
    return true;
}

void Checker::expect(std::uint8_t code) {
    if (!accept(code)) damaged();
}

std::uint16_t Checker::expectIdent() {
    if (peek().code != O::OutIdent) damaged();
    return next().word;
}

// Where the cursor stands: the byte after the last token taken until the next is looked at.
void Checker::damaged() const {
    throw InputDamage("the token stream is damaged", peeked_ ? current_.offset : taken_);
}

Position Checker::here() const { return Position{file_, line_}; }

// Bounds the recursion over nested input. The caller lowers the counter again once the nested part
// is read; after the throw this no longer matters, because checkProgram() ends the pass there.
void Checker::deeper(int& counter, int code) {
    if (++counter > maxNesting) {
        report(code);
        throw CheckStopped{};
    }
}

void Checker::report(int code) { out_.coded(here(), code); }
void Checker::reportName(int code, std::uint16_t slot) { out_.named(here(), code, slot); }
void Checker::notSupported(std::string_view what) {
    out_.plain(here(), std::string(what) + " is not supported yet");
}

// The size of bound_ at opening marks where this scope's bindings begin, and closeScope() undoes
// those added after it. The current checked_ is recorded too, so that closing an inner scope can
// return to it. The id returned is an index, which stays valid while prog_.scopes grows.
Id Checker::openScope(ScopeKind kind, Id decl, bool closed) {
    if (open_.size() >= static_cast<std::size_t>(maxNesting)) {
        report(150);
        throw CheckStopped{};
    }
    Scope s;
    s.kind = kind;
    s.decl = decl;
    s.parent = open_.empty() ? none : open_.back().scope;
    s.closed = closed;
    s.checked = checked_;
    s.file = fileIndex_;
    s.line = line_;
    prog_.scopes.push_back(std::move(s));
    const Id id = static_cast<Id>(prog_.scopes.size() - 1);
    open_.push_back(OpenScope{id, closed, bound_.size(), {}});
    return id;
}

// Takes back the bindings made since the scope opened, one per entry of bound_, so that the outer
// meanings of those names show again. A name bound twice here has two entries and loses both.
void Checker::closeScope() {
    OpenScope& top = open_.back();
    for (std::size_t i = top.firstBound; i < bound_.size(); ++i) bindings_[bound_[i]].pop_back();
    bound_.resize(top.firstBound);
    // Forward types of this scope that were never completed.
    const Id scope = top.scope;
    auto stillForward = [&](Id d) { return prog_.decls[d].scope == scope; };
    // Reported once for the scope, however many of its types are incomplete; the erasing keeps
    // them from being looked at again later.
    if (std::any_of(unresolvedForwards_.begin(), unresolvedForwards_.end(), stillForward)) {
        report(134);
        std::erase_if(unresolvedForwards_, stillForward);
    }
    checked_ = prog_.scopes[scope].parent == none ? true : prog_.scopes[prog_.scopes[scope].parent].checked;
    open_.pop_back();
}

// Goes by the innermost open scope alone, so inside a block of a module the answer is local, not
// module.
Storage Checker::variableStorage() const {
    switch (prog_.scopes[open_.back().scope].kind) {
    case ScopeKind::program: return Storage::global;
    case ScopeKind::module: return Storage::module;
    case ScopeKind::monitor: return Storage::monitor;
    default: return Storage::local;
    }
}

void Checker::bind(std::uint16_t slot, Id decl, bool readOnly) {
    // The reference to the list must be taken after this resize, which can move the lists and
    // leave an earlier reference dangling.
    if (bindings_.size() <= slot) bindings_.resize(static_cast<std::size_t>(slot) + 1);
    const auto depth = static_cast<std::uint32_t>(open_.size() - 1);
    std::vector<Binding>& list = bindings_[slot];
    // A second declaration in the same scope is reported but still bound: it hides the first, and
    // bound_ stays in step with the lists that closeScope() pops.
    if (!list.empty() && list.back().depth == depth) report(128);
    list.push_back(Binding{decl, depth, readOnly});
    bound_.push_back(slot);
}

// Makes the declaration and enters it in its scope's list without binding the name; declare() does
// that as well. A slot beyond the name table gets an empty name.
Id Checker::newDecl(DeclKind kind, std::uint16_t slot, Id type) {
    Decl d;
    d.kind = kind;
    d.slot = slot;
    d.name = slot < names_.size() ? names_[slot] : std::string();
    d.type = type;
    d.scope = open_.back().scope;
    d.file = fileIndex_;
    d.line = line_;
    prog_.decls.push_back(std::move(d));
    const Id id = static_cast<Id>(prog_.decls.size() - 1);
    prog_.scopes[prog_.decls[id].scope].decls.push_back(id);
    return id;
}

Id Checker::declare(DeclKind kind, std::uint16_t slot, Id type) {
    const Id id = newDecl(kind, slot, type);
    const Scope& s = prog_.scopes[prog_.decls[id].scope];
    if ((s.kind == ScopeKind::module || s.kind == ScopeKind::monitor) && s.decl != none) {
        // The key joins the module's declaration with the slot: declaration 3 and slot 5 give 3 *
        // 65536 + 5 = 196613. If a name is declared twice, try_emplace keeps the first.
        // settleExports() looks names up by the same key.
        components_.try_emplace((static_cast<std::uint64_t>(s.decl) << 16) | slot, id);
        // Exported from its declaration on, so that the monitor rules see its entries.
        const std::vector<std::uint16_t>& exported = open_.back().exported;
        if (std::binary_search(exported.begin(), exported.end(), slot))
            prog_.decls[id].exported = true;
    }
    bind(slot, id, false);
    return id;
}

// Searches from the innermost binding outward, but not past the innermost closed scope unless the
// declaration is pervasive. With a closed scope at depth 2, a name bound only at depth 1 is
// reported as 31, and one bound nowhere as 36. The pointer refers into the binding list, so it
// must not be used after another bind().
const Checker::Binding* Checker::lookup(std::uint16_t slot, bool reportMissing) {
    std::uint32_t boundary = 0;
    for (std::size_t i = open_.size(); i-- > 0;)
        if (open_[i].closed) {
            boundary = static_cast<std::uint32_t>(i);
            break;
        }
    if (slot < bindings_.size()) {
        const std::vector<Binding>& list = bindings_[slot];
        for (std::size_t i = list.size(); i-- > 0;)
            if (list[i].depth >= boundary || prog_.decls[list[i].decl].pervasive) return &list[i];
        if (!list.empty()) {
            if (reportMissing) reportName(31, slot);
            return nullptr;
        }
    }
    if (reportMissing) reportName(36, slot);
    return nullptr;
}

Checker::Operand Checker::nameOperand(std::uint16_t slot) {
    const Binding* b = lookup(slot, true);
    if (b == nullptr) return bad();
    // A function, and all that is nested in it, sees the scopes around the function read-only:
    // it has no side effects.
    const bool readOnly = b->readOnly || b->depth < functionDepth(none);
    return declOperand(b->decl, readOnly);
}

Checker::Operand Checker::declOperand(Id id, bool readOnly) {
    const Decl& d = prog_.decls[id];
    Operand op;
    op.decl = id;
    op.readOnly = readOnly;
    switch (d.kind) {
    case DeclKind::variable:
    case DeclKind::result: {
        Expr e;
        e.kind = ExprKind::name;
        e.type = d.type;
        e.decl = id;
        op.kind = Operand::Kind::value;
        op.expr = addExpr(std::move(e));
        op.variable = true;
        if (d.storage == Storage::valueParameter) op.readOnly = true;
        break;
    }
    case DeclKind::constant: {
        op.kind = Operand::Kind::value;
        op.constant = true;
        if (d.manifest && d.value != none) {
            const Expr& v = prog_.exprs[d.value];
            // String and list constants share the stored expression among their uses; other
            // manifest values get a fresh copy for each use.
            if (v.kind == ExprKind::stringLiteral || v.kind == ExprKind::constList) {
                op.expr = d.value;
            } else {
                // Copied to a local first, because v refers into prog_.exprs, which addExpr()
                // makes longer.
                Expr copy = v;
                op.expr = addExpr(std::move(copy));
            }
        } else {
            Expr e;
            e.kind = ExprKind::name;
            e.type = d.type == none ? 0 : d.type;
            e.decl = id;
            op.expr = addExpr(std::move(e));
        }
        break;
    }
    case DeclKind::type:
        op.kind = Operand::Kind::typeName;
        op.type = d.type;
        break;
    case DeclKind::module:
    case DeclKind::monitor: op.kind = Operand::Kind::module; break;
    case DeclKind::procedure:
    case DeclKind::function: op.kind = Operand::Kind::routine; break;
    case DeclKind::collection: op.kind = Operand::Kind::collection; break;
    case DeclKind::process:
        report(92);
        return bad();
    }
    return op;
}

// The depth of the innermost function being checked other than `except`; 0 when there is none
// (no binding lies outside depth 0).
std::uint32_t Checker::functionDepth(Id except) const {
    for (std::size_t i = routines_.size(); i-- > 0;)
        if (routines_[i].function && routines_[i].scope != except) return routines_[i].depth;
    return 0;
}

bool Checker::insideMonitor(Id monitorDecl) const {
    return std::find(monitors_.begin(), monitors_.end(), monitorDecl) != monitors_.end();
}

// ImportsClause: OutImports { [OutVar] OutIdent } OutEndImports. The names are found where the
// scope stands, then bound inside it, and the scope becomes closed.
void Checker::importItems(Id scope) {
    struct Item {
        std::uint16_t slot;
        Id decl;
        bool var;
        bool readOnly;
    };
    std::vector<Item> items;
    const bool function = prog_.scopes[scope].kind == ScopeKind::function;
    while (!accept(O::OutEndImports)) {
        const bool var = accept(O::OutVar);
        const std::uint16_t slot = expectIdent();
        // Look outward from the scope being closed: its own names are not there yet.
        const Binding* b = lookup(slot, true);
        if (b == nullptr) continue;
        const Decl& d = prog_.decls[b->decl];
        // The scope itself is left out of the search for an enclosing function, so that a
        // function's var import reaches report 14 instead of 21 when nothing else makes the name
        // read-only.
        const bool readOnly = b->readOnly || b->depth < functionDepth(scope);
        if (d.kind == DeclKind::process) {
            report(115);
            continue;
        }
        if (d.kind == DeclKind::type &&
            std::find(unresolvedForwards_.begin(), unresolvedForwards_.end(), b->decl) !=
                unresolvedForwards_.end())
            report(52);
        if (var) {
            const bool storage = d.kind == DeclKind::variable || d.kind == DeclKind::result ||
                                 d.kind == DeclKind::module || d.kind == DeclKind::monitor ||
                                 d.kind == DeclKind::collection;
            if (!storage) report(15);
            else if (readOnly || d.storage == Storage::valueParameter) report(21);
            else if (function) report(14);
        }
        // Without var the name is read-only inside; with var it is writable only if it was so
        // outside. An item reported as 52, 15, 21 or 14 is still bound, so later uses do not also
        // report it missing.
        items.push_back(Item{slot, b->decl, var, !var || readOnly});
    }
    Scope& s = prog_.scopes[scope];
    const bool routine = (s.kind == ScopeKind::procedure || s.kind == ScopeKind::function) && s.decl != none;
    for (const Item& i : items) {
        s.imports.push_back(Import{i.decl, i.var});
        bind(i.slot, i.decl, i.readOnly);
        if (!routine) continue;
        RoutineUse& use = uses_[s.decl];
        use.imports.push_back(i.decl);
        if (i.var && use.varImport == none) use.varImport = i.decl;
    }
    // A routine sees its own name, closed or not, so that it may call itself.
    if ((s.kind == ScopeKind::procedure || s.kind == ScopeKind::function) && s.decl != none) {
        const std::uint16_t own = prog_.decls[s.decl].slot;
        const auto depth = static_cast<std::uint32_t>(open_.size() - 1);
        // Bound only if this scope does not have the name yet; a routine that lists itself among
        // its imports would otherwise get report 128.
        if (own >= bindings_.size() || bindings_[own].empty() || bindings_[own].back().depth != depth)
            bind(own, s.decl, false);
    }
    // Closed only now, because the lookups above had to reach the scopes outside. Both records are
    // set: lookup() goes by the one in open_.
    prog_.scopes[scope].closed = true;
    open_.back().closed = true;
}

void Checker::exportItems(std::vector<std::uint16_t>& exported) {
    while (!accept(O::OutEndExports)) exported.push_back(expectIdent());
    // The caller's list keeps the order of the source; the sorted copy serves the binary search in
    // declare(), which would miss names in an unsorted list.
    std::vector<std::uint16_t>& sorted = open_.back().exported;
    sorted = exported;
    std::sort(sorted.begin(), sorted.end());
}

// The exported names must be the module's own declarations; what a module, a monitor may not
// export is refused here.
void Checker::settleExports(Id scope, const std::vector<std::uint16_t>& exported, Position at) {
    // Reported on the line of the exports list.
    const Position end = here();
    file_ = at.file;
    line_ = at.line;
    Scope& s = prog_.scopes[scope];
    std::unordered_set<Id> listed;
    for (std::uint16_t slot : exported) {
        // declare() enters a name here under the module it is declared in, while importItems()
        // only binds, so an imported name is not found and gets report 32.
        const auto found = components_.find((static_cast<std::uint64_t>(s.decl) << 16) | slot);
        if (found == components_.end()) {
            reportName(32, slot);
            continue;
        }
        Decl& d = prog_.decls[found->second];
        int refused = 0;
        switch (d.kind) {
        case DeclKind::module: case DeclKind::monitor: refused = 46; break;
        case DeclKind::process: refused = 47; break;
        case DeclKind::variable: if (s.kind == ScopeKind::monitor) refused = 78; break;
        case DeclKind::collection: if (s.kind == ScopeKind::monitor) refused = 77; break;
        default: break;
        }
        if (refused != 0) {
            report(refused);
            // Takes back the flag that declare() set on the strength of the list alone.
            d.exported = false;
        } else if (listed.insert(found->second).second) {
            d.exported = true;
            s.exports.push_back(found->second);
        }
    }
    // Back to the last token taken, so that later reports do not land on the exports line.
    file_ = end.file;
    line_ = end.line;
}

}  // namespace semantic
