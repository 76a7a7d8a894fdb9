// The assembler: parses a table source into rules of statements, resolves names against the
// names groups, and lays the rules out as words.
//
// Choice layout, with the instruction's operand at k:
//   k-1: InputChoice|Choice, k: T - k
//   alternative 1 code, JumpForward end ... alternative n code, JumpForward end
//   T: count of pairs; pairs (value, q - start of its alternative) in source order
//   default path: the otherwise code; without otherwise, Input first-value and JumpBack to
//   alternative 1 (choose input) or EndChoice (choose result)
//   end:
#include "walk/asm/assembler.h"

#include <algorithm>
#include <map>
#include <set>

#include "walk/asm/lexer.h"
#include "walk/verify.h"

namespace walkasm {

namespace {

using walk::Opcode;
using walk::Word;

// Bodies nest, so a statement holds lists of its own type. The forward declaration is enough for
// the vector alias, as std::vector accepts an incomplete element type that is completed before its
// members are used.
struct Stmt;
using Body = std::vector<Stmt>;

// One "when" branch. The parser puts at least one value in the list, and the generator relies on
// that when it takes the first value of the first alternative for the default path. The body may
// be empty.
struct Alternative {
    std::vector<Token> values;
    Body body;
};

// One parsed statement, with kind telling which of the other fields carry meaning. Names stay
// unresolved tokens here, so a rule can use a group or call a rule that stands further down in the
// source.
struct Stmt {
    enum Kind {
        Bare,
        Call,
        Op,
        In,
        Any,
        Emit,
        Error,
        Param,
        Result,
        Return,
        Loop,
        Exit,
        Again,
        Choose,
        Words
    } kind = Bare;
    int line = 0;
    Token arg{};
    std::vector<Token> args;  // Words
    Body body;                // Loop
    bool onInput = false;     // Choose
    std::vector<Alternative> alternatives;
    bool hasOtherwise = false;
    Body otherwise;
};

// result records the word "result" after the rule name. It asks for the closing EndChoiceRule word
// even when the last statement of the body does not set a result.
struct Rule {
    std::string name;
    bool result = false;
    Body body;
    int line = 0;
};

// Group and entry names are checked against this set, rule names are not. Its last word,
// "entries", is not a C++ keyword but is refused in the same way and with the same message.
const std::set<std::string> cppKeywords = {
    "alignas",       "alignof",     "and",        "and_eq",   "asm",       "auto",
    "bitand",        "bitor",       "bool",       "break",    "case",      "catch",
    "char",          "class",       "compl",      "concept",  "const",     "consteval",
    "constexpr",     "constinit",   "const_cast", "continue", "co_await",  "co_return",
    "co_yield",      "decltype",    "default",    "delete",   "do",        "double",
    "dynamic_cast",  "else",        "enum",       "explicit", "export",    "extern",
    "false",         "float",       "for",        "friend",   "goto",      "if",
    "inline",        "int",         "long",       "mutable",  "namespace", "new",
    "noexcept",      "not",         "not_eq",     "nullptr",  "operator",  "or",
    "or_eq",         "private",     "protected",  "public",   "register",  "reinterpret_cast",
    "requires",      "return",      "short",      "signed",   "sizeof",    "static",
    "static_assert", "static_cast", "struct",     "switch",   "template",  "this",
    "thread_local",  "throw",       "true",       "try",      "typedef",   "typeid",
    "typename",      "union",       "unsigned",   "using",    "virtual",   "void",
    "volatile",      "wchar_t",     "while",      "xor",      "xor_eq",    "entries"};

// Words of the table language that no group, entry or rule may take as a name. A new statement
// word has to be added here too, or a rule of that name could be declared but not called by its
// bare name.
const std::set<std::string> reserved = {"names",  "ops",       "rule", "end",   "call",   "op",
                                        "in",     "any",       "emit", "error", "param",  "result",
                                        "return", "loop",      "exit", "again", "choose", "input",
                                        "when",   "otherwise", "word"};

// Recursive descent over the token list, with one token of lookahead. The list must end with an
// Eof token: next() and skipEnds() do not step past it, and that alone keeps peek() in range. The
// first error throws, so there is no recovery to a later statement.
class Parser {
public:
    Parser(std::string file, std::vector<Token> tokens)
        : file_(std::move(file)), t_(std::move(tokens)) {}

    void parse(bool allowRules, std::vector<Group>& groups, std::vector<Rule>& rules) {
        for (;;) {
            skipEnds();
            const Token& tok = peek();
            if (tok.kind == TokenKind::Eof) return;
            if (isWord("names") || isWord("ops")) {
                groups.push_back(group());
            } else if (isWord("rule")) {
                if (!allowRules) fail(tok.line, "a names file holds only names and ops groups");
                rules.push_back(rule());
            } else {
                fail(tok.line, "expected 'names', 'ops' or 'rule', found " + describe(tok));
            }
        }
    }

private:
    [[noreturn]] void fail(int line, const std::string& message) const {
        throw SourceError(file_, line, message);
    }
    static std::string describe(const Token& t) {
        switch (t.kind) {
        case TokenKind::Name: return "'" + t.text + "'";
        case TokenKind::Number: return "'" + t.text + "'";
        case TokenKind::String: return "\"" + t.text + "\"";
        case TokenKind::Colon: return "':'";
        case TokenKind::Comma: return "','";
        case TokenKind::Equals: return "'='";
        case TokenKind::End: return "end of line";
        case TokenKind::Eof: return "end of file";
        }
        return "?";
    }
    const Token& peek() const { return t_[p_]; }
    // The reference points into t_, which does not change after construction, so callers may keep
    // it while they read further tokens. At Eof the position stays put and repeated calls return
    // the same token.
    const Token& next() {
        const Token& t = t_[p_];
        if (t.kind != TokenKind::Eof) ++p_;
        return t;
    }
    bool isWord(const char* w) const { return peek().kind == TokenKind::Name && peek().text == w; }
    void skipEnds() {
        while (peek().kind == TokenKind::End) ++p_;
    }
    // Checks for the end of the line without consuming it; the next skipEnds() takes it. Eof
    // counts as well, so a last line without a line break is accepted.
    void endOfStatement() {
        const Token& t = peek();
        if (t.kind != TokenKind::End && t.kind != TokenKind::Eof) {
            fail(t.line, "unexpected " + describe(t));
        }
    }
    // A declared name must not hold a dot, because the dot joins group and entry in a qualified
    // reference such as Token.Ident.
    std::string plainName(const char* what) {
        const Token& t = next();
        if (t.kind != TokenKind::Name || t.text.find('.') != std::string::npos) {
            fail(t.line, std::string("expected ") + what + ", found " + describe(t));
        }
        if (reserved.count(t.text) != 0) fail(t.line, "'" + t.text + "' is a reserved word");
        return t.text;
    }
    // Reserved words are let through as Name tokens. They fail later, when the name is looked up,
    // since no entry can have been declared with such a name.
    Token value() {
        const Token& t = next();
        if (t.kind != TokenKind::Name && t.kind != TokenKind::Number &&
            t.kind != TokenKind::String) {
            fail(t.line, "expected a value, found " + describe(t));
        }
        return t;
    }

    // Reads a group from its opening word to its "end". Entries count upwards from the last value,
    // starting at 0 for names and at walk::firstSemantic for ops. With "A", "B = 7", "C" in a
    // names group the values are 0, 7 and 8. Two entries may share a value, but not a name or an
    // alias.
    Group group() {
        Group g;
        g.ops = next().text == "ops";
        g.line = peek().line;
        g.file = file_;
        g.name = plainName("a group name");
        if (cppKeywords.count(g.name) != 0) fail(g.line, "'" + g.name + "' is a C++ keyword");
        endOfStatement();
        long nextValue = g.ops ? walk::firstSemantic : 0;
        std::set<std::string> seen, aliases;
        for (;;) {
            skipEnds();
            if (peek().kind == TokenKind::Eof)
                fail(peek().line, "missing 'end' of group " + g.name);
            if (isWord("end")) {
                next();
                endOfStatement();
                return g;
            }
            Entry e;
            e.line = peek().line;
            e.name = plainName("a name");
            if (cppKeywords.count(e.name) != 0) fail(e.line, "'" + e.name + "' is a C++ keyword");
            if (!seen.insert(e.name).second)
                fail(e.line, "'" + e.name + "' defined twice in " + g.name);
            long v = nextValue;
            if (peek().kind == TokenKind::Equals) {
                next();
                const Token& n = next();
                if (n.kind != TokenKind::Number) fail(n.line, "expected a number after '='");
                v = n.number;
            }
            // Negative numbers stand for their 16-bit two's complement, so -1 becomes 65535.
            // Anything below -65536 is still negative after the addition and is refused. An entry
            // without a number that follows 65535 would get 65536 and is refused too.
            if (v < 0) v += 65536;
            if (v < 0 || v > 65535) fail(e.line, "value of '" + e.name + "' out of range");
            if (g.ops && v < walk::firstSemantic) {
                fail(e.line, "operation '" + e.name + "' must be numbered 14 or above");
            }
            if (peek().kind == TokenKind::String) {
                e.alias = next().text;
                // Uniqueness is checked within the group only. The same alias in two groups is
                // accepted here and becomes an error when a statement uses it, because the lookup
                // then finds two entries.
                if (!aliases.insert(e.alias).second) {
                    fail(e.line, "alias \"" + e.alias + "\" defined twice in " + g.name);
                }
            }
            endOfStatement();
            e.value = static_cast<Word>(v);
            nextValue = v + 1;
            g.entries.push_back(std::move(e));
        }
    }

    Rule rule() {
        next();
        Rule r;
        r.line = peek().line;
        r.name = plainName("a rule name");
        if (isWord("result")) {
            next();
            r.result = true;
        }
        endOfStatement();
        r.body = body("rule " + r.name);
        expectEnd("rule " + r.name, r.line);
        return r;
    }

    // At the end of the file the error names the line where the construct was opened, as the last
    // line would not help to find it. Otherwise it names the word found in place of "end", for
    // example a "when" inside a loop that was not closed.
    void expectEnd(const std::string& what, int line) {
        skipEnds();
        if (!isWord("end"))
            fail(peek().kind == TokenKind::Eof ? line : peek().line, "missing 'end' of " + what);
        next();
        endOfStatement();
    }

    // Statements up to (not including) "end", "when" or "otherwise".
    Body body(const std::string& what) {
        Body b;
        for (;;) {
            skipEnds();
            const Token& t = peek();
            if (t.kind == TokenKind::Eof) return b;
            if (isWord("end") || isWord("when") || isWord("otherwise")) return b;
            // None of these words can start a statement, so meeting one means that an "end" was
            // left out above. Stopping here reports the innermost open construct instead of an odd
            // statement.
            if (isWord("rule") || isWord("names") || isWord("ops")) {
                fail(t.line, "missing 'end' of " + what);
            }
            b.push_back(statement());
        }
    }

    // Reads one statement whose first token has not been consumed yet. Simple statements share the
    // end-of-line check at the bottom; loop and choose return early because expectEnd() has
    // already checked the line of their "end".
    Stmt statement() {
        const Token& t = next();
        Stmt s;
        s.line = t.line;
        if (t.kind != TokenKind::Name) fail(t.line, "expected a statement, found " + describe(t));
        const std::string& w = t.text;
        static const std::map<std::string, Stmt::Kind> withValue = {
            {"call", Stmt::Call},    {"op", Stmt::Op},       {"in", Stmt::In},
            {"emit", Stmt::Emit},    {"error", Stmt::Error}, {"param", Stmt::Param},
            {"result", Stmt::Result}};
        static const std::map<std::string, Stmt::Kind> bare = {{"any", Stmt::Any},
                                                               {"return", Stmt::Return},
                                                               {"exit", Stmt::Exit},
                                                               {"again", Stmt::Again}};
        if (auto k = withValue.find(w); k != withValue.end()) {
            s.kind = k->second;
            s.arg = value();
            if (s.kind == Stmt::Call && s.arg.kind != TokenKind::Name) {
                fail(s.line, "expected a rule name after 'call'");
            }
        } else if (auto b = bare.find(w); b != bare.end()) {
            s.kind = b->second;
        } else if (w == "word") {
            s.kind = Stmt::Words;
            // At least one value is required, and the rest of the line belongs to the statement.
            // The values go into the program as they are, without regard to instruction
            // boundaries, so only the verification in assemble() checks what they form.
            do {
                s.args.push_back(value());
            } while (peek().kind != TokenKind::End && peek().kind != TokenKind::Eof);
        } else if (w == "loop") {
            s.kind = Stmt::Loop;
            endOfStatement();
            s.body = body("loop");
            expectEnd("loop", s.line);
            return s;
        } else if (w == "choose") {
            s.kind = Stmt::Choose;
            choice(s);
            return s;
        } else if (reserved.count(w) != 0) {
            fail(t.line, "'" + w + "' cannot start a statement");
        } else {
            // Whether the name is a rule or an operation is not known yet, as either may be
            // declared later. Generator::statement() decides.
            s.kind = Stmt::Bare;
            s.arg = t;
        }
        endOfStatement();
        return s;
    }

    // Each branch body ends at the next "when", "otherwise" or "end", which body() leaves unread
    // for this loop. "otherwise" must come last and at most once.
    void choice(Stmt& s) {
        const Token& on = next();
        if (on.kind == TokenKind::Name && on.text == "input") {
            s.onInput = true;
        } else if (!(on.kind == TokenKind::Name && on.text == "result")) {
            fail(on.line, "expected 'input' or 'result' after 'choose'");
        }
        endOfStatement();
        for (;;) {
            skipEnds();
            if (isWord("when")) {
                const int line = next().line;
                if (s.hasOtherwise) fail(line, "'when' after 'otherwise'");
                Alternative a;
                a.values.push_back(value());
                while (peek().kind == TokenKind::Comma) {
                    next();
                    a.values.push_back(value());
                }
                // After a colon the first statement may follow on the same line, as in "when 5:
                // any". Without a colon the line must end here.
                if (peek().kind == TokenKind::Colon)
                    next();
                else
                    endOfStatement();
                a.body = body("choice");
                s.alternatives.push_back(std::move(a));
            } else if (isWord("otherwise")) {
                const int line = next().line;
                if (s.hasOtherwise) fail(line, "second 'otherwise'");
                s.hasOtherwise = true;
                if (peek().kind == TokenKind::Colon)
                    next();
                else
                    endOfStatement();
                s.otherwise = body("choice");
            } else {
                break;
            }
        }
        if (s.alternatives.empty()) fail(s.line, "a choice needs at least one 'when'");
        expectEnd("choice", s.line);
    }

    std::string file_;
    std::vector<Token> t_;
    std::size_t p_ = 0;
};

struct Ref {
    const Group* group;
    const Entry* entry;
};

// Lookup tables over the declared groups. They hold pointers to the Group and Entry objects and
// own nothing, so the vectors that hold the groups must be complete before add() and outlive this
// object.
class Names {
public:
    void add(const Group& g) {
        if (auto d = groups_.find(g.name); d != groups_.end()) {
            throw SourceError(g.file, g.line,
                              "group " + g.name + " already declared at " + d->second->file + ":" +
                                  std::to_string(d->second->line));
        }
        // Group names are unique by the check above and entry names are unique within a group by
        // the parser, so a qualified key is never overwritten. Plain names and aliases may repeat
        // across groups and therefore map to lists.
        groups_[g.name] = &g;
        for (const Entry& e : g.entries) {
            byName_[e.name].push_back({&g, &e});
            qualified_[g.name + "." + e.name] = {&g, &e};
            if (!e.alias.empty()) byAlias_[e.alias].push_back({&g, &e});
        }
    }

    // The entry a name or alias token stands for; throws when unknown or ambiguous.
    Ref find(const std::string& file, const Token& t) const {
        // A Name token is tried as "Group.Entry" first, then as a plain entry name. A quoted token
        // is looked up among the aliases only, so the quoted spelling of an entry name is not
        // found unless it is also an alias.
        if (t.kind == TokenKind::Name) {
            if (auto q = qualified_.find(t.text); q != qualified_.end()) return q->second;
            if (auto n = byName_.find(t.text); n != byName_.end()) return one(file, t, n->second);
            throw SourceError(file, t.line, "unknown name '" + t.text + "'");
        }
        if (auto a = byAlias_.find(t.text); a != byAlias_.end()) return one(file, t, a->second);
        throw SourceError(file, t.line, "unknown name \"" + t.text + "\"");
    }

    bool has(const std::string& name) const {
        return qualified_.count(name) != 0 || byName_.count(name) != 0;
    }

    Word value(const std::string& file, const Token& t) const {
        if (t.kind == TokenKind::Number) {
            long v = t.number < 0 ? t.number + 65536 : t.number;
            if (v < 0 || v > 65535)
                throw SourceError(file, t.line, "value '" + t.text + "' out of range");
            return static_cast<Word>(v);
        }
        return find(file, t).entry->value;
    }

private:
    // Two candidates are an error even when their values are equal. The message lists the
    // qualified names, and writing one of them in the source resolves the ambiguity.
    static Ref one(const std::string& file, const Token& t, const std::vector<Ref>& refs) {
        if (refs.size() == 1) return refs[0];
        std::string list;
        for (const Ref& r : refs)
            list += (list.empty() ? "" : ", ") + r.group->name + "." + r.entry->name;
        throw SourceError(file, t.line, "ambiguous name '" + t.text + "': " + list);
    }

    std::map<std::string, const Group*> groups_;
    std::map<std::string, std::vector<Ref>> byName_;
    std::map<std::string, Ref> qualified_;
    std::map<std::string, std::vector<Ref>> byAlias_;
};

// Turns the rules into words in one pass and patches forward references afterwards. Names and
// rules are held by reference and must outlive it. run() moves the finished words out, so an
// object serves for one run.
class Generator {
public:
    Generator(std::string file, const Names& names, const std::vector<Rule>& rules)
        : file_(std::move(file)), names_(names), rules_(rules) {
        for (const Rule& r : rules) {
            if (names.has(r.name)) {
                // A rule may share a name with a value, but not with an operation (statements).
                const Token t{TokenKind::Name, r.name, 0, r.line};
                if (names.find(file_, t).group->ops) {
                    throw SourceError(file_, r.line,
                                      "rule '" + r.name + "' has the name of an operation");
                }
            }
            // All rule names are entered with a provisional index before any code is laid out. The
            // body of an early rule can thus recognise a call to a later one; run() fills in the
            // real indices.
            if (!ruleIndex_.emplace(r.name, 0).second) {
                throw SourceError(file_, r.line, "rule '" + r.name + "' defined twice");
            }
        }
    }

    void run(Assembly& out) {
        if (rules_.empty()) throw SourceError(file_, 1, "no rules");
        for (const Rule& r : rules_) {
            line_ = r.line;
            ruleIndex_[r.name] = here();
            out.rules.emplace_back(r.name, here());
            body(r.body);
            line_ = r.line;
            // Execution must not run on into the next rule, so a Return is added unless the body
            // already ends with one. A body of just "result 5" becomes SetResult, 5, Return,
            // EndChoiceRule. The added words carry the line of the rule's header.
            if (r.body.empty() || r.body.back().kind != Stmt::Return) op(Opcode::Return);
            const bool endsWithResult = !r.body.empty() && r.body.back().kind == Stmt::Result;
            if (r.result || endsWithResult) op(Opcode::EndChoiceRule);
            check(r.line);
        }
        // Call operands are absolute indices, unlike the jumps, and can be filled in only when
        // every rule has its place. If the first rule is just a call of the second, it takes words
        // 0 to 2 and word 1 becomes 3.
        for (const auto& [at, name] : calls_) w_[at] = ruleIndex_.at(name);
        out.words = std::move(w_);
        out.lines = std::move(lines_);
    }

private:
    struct Loop {
        Word start;
        std::vector<std::size_t> exits;  // operand positions of exit jumps
    };

    Word here() const { return static_cast<Word>(w_.size()); }
    // Runs after every statement and every rule. Jump distances, pair counts and rule indices do
    // not exceed the size of the program, so a program that passes has lost nothing in the casts
    // to Word.
    void check(int line) const {
        if (w_.size() > 65535) throw SourceError(file_, line, "table program exceeds 65535 words");
    }
    // The only place that appends a word. It keeps lines_ the same length as w_, which assemble()
    // needs to turn a faulty index into a source line.
    void word(Word v) {
        w_.push_back(v);
        lines_.push_back(line_);
    }
    void op(Opcode o) { word(static_cast<Word>(o)); }
    void op(Opcode o, Word operand) {
        op(o);
        word(operand);
    }
    // JumpBack from the operand position to target.
    void jumpBack(std::size_t target) {
        op(Opcode::JumpBack);
        // The distance is counted from the operand's own index, which is w_.size() before the
        // push. A loop at 0 holding only "any" has its JumpBack at 1 and the operand at 2, with
        // the value 2.
        word(static_cast<Word>(w_.size() - target));
    }
    // Writes a jump with operand 0 and returns the operand's index. The caller must pass that
    // index to land() once the target is reached, or the jump stays unfinished.
    std::size_t jumpForward() {
        op(Opcode::JumpForward, 0);
        return w_.size() - 1;
    }
    // Makes the jump whose operand is at operandAt go to the next word to be written. With the
    // operand at 2 and five words written, the operand becomes 3.
    void land(std::size_t operandAt) { w_[operandAt] = static_cast<Word>(w_.size() - operandAt); }

    Word value(const Token& t) const { return names_.value(file_, t); }
    // An operation's number is itself the instruction word and takes no operand. Numbers below
    // walk::firstSemantic are refused, so "op" cannot be used to write one of the machine's own
    // instructions.
    Word operation(const Stmt& s) const {
        if (s.arg.kind == TokenKind::Number) {
            Word v = value(s.arg);
            if (v < walk::firstSemantic)
                throw SourceError(file_, s.line, "operation numbers start at 14");
            return v;
        }
        Ref r = names_.find(file_, s.arg);
        if (!r.group->ops) {
            throw SourceError(file_, s.line, "'" + s.arg.text + "' is not an operation");
        }
        return r.entry->value;
    }
    void call(const Token& t) {
        op(Opcode::Call, 0);
        calls_.emplace_back(w_.size() - 1, t.text);
    }

    void body(const Body& b) {
        for (const Stmt& s : b) {
            line_ = s.line;
            statement(s);
            check(s.line);
        }
    }

    void statement(const Stmt& s) {
        switch (s.kind) {
        case Stmt::Bare:
            // Rules are tried first, so a rule that shares its name with a plain value is called.
            // A clash with an operation cannot arise here, as the constructor has refused it.
            if (ruleIndex_.count(s.arg.text) != 0) {
                call(s.arg);
            } else if (names_.has(s.arg.text)) {
                word(operation(s));
            } else {
                throw SourceError(file_, s.line, "unknown rule or operation '" + s.arg.text + "'");
            }
            break;
        case Stmt::Call:
            if (ruleIndex_.count(s.arg.text) == 0) {
                throw SourceError(file_, s.line, "unknown rule '" + s.arg.text + "'");
            }
            call(s.arg);
            break;
        case Stmt::Op: word(operation(s)); break;
        case Stmt::In: op(Opcode::Input, value(s.arg)); break;
        case Stmt::Any: op(Opcode::InputAny); break;
        case Stmt::Emit: op(Opcode::Emit, value(s.arg)); break;
        case Stmt::Error: op(Opcode::Error, value(s.arg)); break;
        case Stmt::Param: op(Opcode::SetParameter, value(s.arg)); break;
        case Stmt::Result: op(Opcode::SetResult, value(s.arg)); break;
        case Stmt::Return: op(Opcode::Return); break;
        case Stmt::Words:
            for (const Token& t : s.args) word(value(t));
            break;
        case Stmt::Loop: {
            // The stack of open loops makes "exit" and "again" act on the innermost one, also from
            // within a choice, which opens no entry. The entry is reached through back() each time
            // because a nested loop may reallocate the vector. Exits land behind the closing
            // JumpBack.
            loops_.push_back({here(), {}});
            body(s.body);
            jumpBack(loops_.back().start);
            for (std::size_t at : loops_.back().exits) land(at);
            loops_.pop_back();
            break;
        }
        case Stmt::Exit:
            if (loops_.empty()) throw SourceError(file_, s.line, "'exit' outside a loop");
            loops_.back().exits.push_back(jumpForward());
            break;
        case Stmt::Again:
            if (loops_.empty()) throw SourceError(file_, s.line, "'again' outside a loop");
            jumpBack(loops_.back().start);
            break;
        case Stmt::Choose: choice(s); break;
        }
    }

    // Example from index 0: "when 5: any" and an empty "when 6, 7" give alternatives at 2 and 5
    // and the table at 7, so word 1 is 6. The count is 3 and the pairs are (5, 7), (6, 6), (7, 8),
    // each offset counted back from its own index.
    void choice(const Stmt& s) {
        op(s.onInput ? Opcode::InputChoice : Opcode::Choice, 0);
        const std::size_t k = w_.size() - 1;
        std::vector<std::size_t> starts, ends;
        for (const Alternative& a : s.alternatives) {
            starts.push_back(w_.size());
            body(a.body);
            ends.push_back(jumpForward());
        }
        const std::size_t t = w_.size();
        w_[k] = static_cast<Word>(t - k);
        std::size_t pairs = 0;
        for (const Alternative& a : s.alternatives) pairs += a.values.size();
        word(static_cast<Word>(pairs));
        for (std::size_t i = 0; i < s.alternatives.size(); ++i) {
            for (const Token& v : s.alternatives[i].values) {
                word(value(v));
                word(static_cast<Word>(w_.size() - starts[i]));
            }
        }
        if (s.hasOtherwise) {
            body(s.otherwise);
        } else if (s.onInput) {
            // The Input for the first value fails when no alternative matched, which gives a
            // recovering host its one error report. The jump then continues with the first
            // alternative, so the output keeps its shape. In the example above these are words 14
            // to 17, the last being 15.
            op(Opcode::Input, value(s.alternatives[0].values[0]));
            jumpBack(starts[0]);
        } else {
            op(Opcode::EndChoice);
        }
        for (std::size_t at : ends) land(at);
    }

    std::string file_;
    const Names& names_;
    const std::vector<Rule>& rules_;
    std::map<std::string, Word> ruleIndex_;
    std::vector<std::pair<std::size_t, std::string>> calls_;
    std::vector<Loop> loops_;
    std::vector<Word> w_;
    std::vector<int> lines_;
    int line_ = 0;
};

void parseFile(const std::string& file, bool allowRules, std::vector<Group>& groups,
               std::vector<Rule>& rules) {
    Parser p(file, tokenize(file, readSource(file)));
    p.parse(allowRules, groups, rules);
}

}  // namespace

std::vector<Group> readNames(const std::string& file) {
    std::vector<Group> groups;
    std::vector<Rule> rules;
    parseFile(file, false, groups, rules);
    // Built only for its check: add() throws when two groups of the file have the same name. The
    // tables themselves are dropped.
    Names check;
    for (const Group& g : groups) check.add(g);
    return groups;
}

// Names files are read first and their groups added in the given order, then those of the table
// source, so a duplicate group is reported at the later declaration. Nothing is returned unless
// the finished program passes walk::verify().
Assembly assemble(const std::string& file, const std::vector<std::string>& namesFiles) {
    std::vector<std::vector<Group>> shared;
    for (const std::string& n : namesFiles) shared.push_back(readNames(n));
    Assembly out;
    std::vector<Rule> rules;
    parseFile(file, true, out.ownGroups, rules);

    Names names;
    for (const auto& groups : shared) {
        for (const Group& g : groups) names.add(g);
    }
    for (const Group& g : out.ownGroups) names.add(g);
    auto addOps = [&](const std::vector<Group>& groups) {
        for (const Group& g : groups) {
            if (!g.ops) continue;
            for (const Entry& e : g.entries) out.ops.emplace_back(e.value, e.name);
        }
    };
    for (const auto& groups : shared) addOps(groups);
    addOps(out.ownGroups);

    Generator gen(file, names, rules);
    gen.run(out);
    ProgramView v = view(out, file);
    if (walk::Verdict verdict = walk::verify(v.program); !verdict.ok) {
        // The reported index may lie past the last word, for instance when an operand is missing
        // there, so it is limited to the last line entry. The list is not empty, because there is
        // at least one rule and each rule yields at least one word.
        const std::size_t at = std::min(verdict.index, out.lines.size() - 1);
        throw SourceError(
            file, out.lines[at],
            "table program fault at index " + std::to_string(verdict.index) + ": " + verdict.what);
    }
    return out;
}

ProgramView view(const Assembly& a, std::string_view name) {
    ProgramView v;
    for (const auto& [n, i] : a.rules) v.rules.push_back({n, i});
    for (const auto& [c, n] : a.ops) v.ops.push_back({c, n});
    // Built last, when both lists are complete, so that the program gets every rule and operation.
    v.program = walk::Program{name, a.words, v.rules, v.ops};
    return v;
}

}  // namespace walkasm
