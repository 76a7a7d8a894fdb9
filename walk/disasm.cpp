// The disassembler. It walks the words in order; a choice instruction announces where its table
// lies, so the walk lists the table as data when it gets there.
#include "walk/disasm.h"

#include <cstdio>
#include <map>
#include <set>

namespace walk {

namespace {

// Linear search in which the first entry with this index wins. An empty string means no rule
// starts there, and the Call case then prints the bare index.
std::string ruleAt(const Program& p, std::size_t index) {
    for (const RuleName& r : p.rules) {
        if (r.index == index) return std::string(r.name);
    }
    return {};
}

std::string opName(const Program& p, Word code) {
    for (const OpName& o : p.ops) {
        if (o.code == code) return std::string(o.name);
    }
    return {};
}

// 24 bytes hold a 64-bit long's sign, 19 digits and terminator.
std::string number(long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%ld", v);
    return buf;
}

// Pads to at least four digits: 7 becomes 0007, while 12345 keeps all five.
std::string indexText(std::size_t i) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04zu", i);
    return buf;
}

}  // namespace

std::string disassemble(const Program& p) {
    const std::span<const Word> w = p.words;
    std::map<std::size_t, std::size_t> rules;  // index -> position in p.rules
    // emplace keeps the first of several rules at one index, the same one ruleAt finds.
    for (std::size_t r = 0; r < p.rules.size(); ++r) rules.emplace(p.rules[r].index, r);
    std::set<std::size_t> tables;
    std::string out;
    auto line = [&](std::size_t i, const std::string& text) {
        out += indexText(i);
        out += "  ";
        out += text;
        out += '\n';
    };

    std::size_t i = 0;
    while (i < w.size()) {
        if (auto r = rules.find(i); r != rules.end()) {
            out += "rule ";
            out += p.rules[r->second].name;
            out += '\n';
        }
        if (tables.count(i) != 0) {
            const std::size_t n = w[i];
            line(i, "table " + number(static_cast<long>(n)));
            // Pair k takes words i + 1 + 2k (value) and i + 2 + 2k (target distance). Testing the
            // second one ends a cut-off table at its last whole pair.
            for (std::size_t k = 0; k < n && i + 2 + 2 * k < w.size(); ++k) {
                const std::size_t q = i + 2 + 2 * k;
                // The distance counts back from its own word: 10 stored at index 22 leads to 12.
                // Signed arithmetic shows a distance beyond the start as negative instead of
                // wrapping.
                line(q - 1, "  " + number(w[q - 1]) + " -> " +
                                number(static_cast<long>(q) - static_cast<long>(w[q])));
            }
            // Skips the count and n pairs to the default path, where scan also ends up: a table at
            // 20 with two pairs continues at 25.
            i += 1 + 2 * n;
            continue;
        }
        const Word code = w[i];
        std::string text;
        if (code >= firstSemantic) {
            std::string name = opName(p, code);
            text = name.empty() ? "Op " + number(code) : name + " (" + number(code) + ")";
            line(i, text);
            ++i;
            continue;
        }
        text = std::string(opcodeName(code));
        if (!hasOperand(code)) {
            line(i, text);
            ++i;
            continue;
        }
        if (i + 1 >= w.size()) {
            line(i, text + " <missing operand>");
            break;
        }
        // Jump and table offsets count from the operand's index, not the instruction's: JumpBack 4
        // at index 8 goes to 9 - 4 = 5. A Call's operand is an absolute index.
        const std::size_t k = i + 1;
        const Word v = w[k];
        switch (static_cast<Opcode>(code)) {
        case Opcode::Call: {
            std::string name = ruleAt(p, v);
            text += " " + number(v) + (name.empty() ? "" : " " + name);
            break;
        }
        case Opcode::JumpBack:
            text += " " + number(v) + "  ; to " + number(static_cast<long>(k) - v);
            break;
        case Opcode::JumpForward:
            text += " " + number(v) + "  ; to " + number(static_cast<long>(k + v));
            break;
        case Opcode::InputChoice:
        case Opcode::Choice:
            text += " " + number(v) + "  ; table at " + number(static_cast<long>(k + v));
            // The offset is unsigned, so the table is noted before the walk can reach it. Choices
            // sharing a table add one entry.
            if (k + v < w.size()) tables.insert(k + v);
            break;
        default: text += " " + number(v); break;
        }
        line(i, text);
        i += 2;
    }
    return out;
}

}  // namespace walk
