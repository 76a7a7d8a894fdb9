// The text assembler (see textasm.h).
#include "vm/textasm.h"

#include "vm/builder.h"
#include "vm/opcodes.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vm {

namespace {

// Turns a program written as lines of text into a Program by driving a Builder. words cuts each
// line into tokens, and assembleText goes over the token lines twice: first to register routines,
// monitors, globals and labels by name, then to emit code and line marks in text order. An
// instruction can therefore name a routine or label that comes later. An unknown name or
// instruction, a wrong operand count or an unclosed quote ends in a runtime_error.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == ',') {
            ++i;
        } else if (line[i] == '\'') {
            // The token keeps its quotes, and blanks and commas inside them: x 'a, b' gives x and
            // 'a, b'. There is no escape, so the text cannot contain a quote.
            std::size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) throw std::runtime_error("unclosed quote: " + line);
            out.push_back(line.substr(i, end - i + 1));
            i = end + 1;
        } else {
            std::size_t end = line.find_first_of(" \t,", i);
            if (end == std::string::npos) end = line.size();
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

}  // namespace

Program assembleText(const std::string& text) {
    Builder b;
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Without a quote on the line, find gives npos, the largest value, and the cut is made. A
        // quote ahead of the semicolon leaves the line whole, which keeps 'a;b' together.
        if (auto semi = line.find(';'); semi != std::string::npos && line.find('\'') > semi)
            line.resize(semi);
        auto w = words(line);
        if (!w.empty()) lines.push_back(w);
    }
    std::map<std::string, int> routines, monitors;
    std::map<std::string, std::int32_t> globals;
    // Label names are shared by the whole text, not local to a routine.
    std::map<std::string, Label> labels;
    for (const auto& w : lines) {
        if (w[0] == "routine")
            routines[w[1]] = b.routine(w[1], std::stoi(w.at(2)), std::stoi(w.at(3)));
        else if (w[0] == "monitor")
            monitors[w[1]] = b.monitor(w[1]);
        else if (w[0] == "global")
            globals[w[1]] = b.global(std::stoi(w.at(2)));
        else if (w[0].back() == ':')
            labels[w[0].substr(0, w[0].size() - 1)] = b.label();
    }
    // Throws on a missing name, where the map's operator [] would quietly add a default entry.
    auto find = [](const auto& table, const std::string& name) {
        auto it = table.find(name);
        if (it == table.end()) throw std::runtime_error("unknown name " + name);
        return it->second;
    };
    // Line marks belong to this file until a file line names another.
    int file = b.file("t.hv");
    for (const auto& w : lines) {
        const std::string& head = w[0];
        if (head == "file") {
            file = b.file(w.at(1));
        } else if (head == "routine") {
            b.begin(routines[w[1]]);
            if (w.size() > 4) b.setLocalBytes(routines[w[1]], std::stoi(w[4]));
        } else if (head == "process") {
            b.process(w.at(1), "", find(routines, w.at(2)), w.size() > 3 ? std::stoi(w[3]) : 0);
        } else if (head == "initially") {
            b.initially(find(routines, w.at(1)));
        } else if (head == "monitor" || head == "global") {
        } else if (head.back() == ':') {
            b.place(labels[head.substr(0, head.size() - 1)]);
        } else if (head[0] == '@') {
            b.line(file, std::stoi(head.substr(1)));
        } else {
            int op = -1;
            // The index in opTable is cast to Op below, so the table must stay in the order of the
            // enumeration.
            for (int i = 0; i < opCount; ++i)
                if (opTable[i].name == head) op = i;
            if (op < 0) throw std::runtime_error("unknown instruction " + head);
            const OpInfo& info = opTable[op];
            if (static_cast<int>(w.size()) - 1 != info.operandCount)
                throw std::runtime_error("wrong operand count: " + head);
            // Labels take a separate path because their position may not be known yet: emit
            // receives the Label itself, while v holds plain words.
            if (info.operandCount == 1 && info.operands[0] == Operand::Label) {
                b.emit(static_cast<Op>(op), find(labels, w[1]));
                continue;
            }
            if (info.operandCount == 2 && info.operands[1] == Operand::Label) {
                b.emit(static_cast<Op>(op), static_cast<std::int32_t>(std::stoll(w[1], nullptr, 0)), find(labels, w[2]));
                continue;
            }
            std::int32_t v[3] = {0, 0, 0};
            for (int i = 0; i < info.operandCount; ++i) {
                const std::string& s = w[static_cast<std::size_t>(i + 1)];
                switch (info.operands[static_cast<std::size_t>(i)]) {
                case Operand::Routine: v[i] = find(routines, s); break;
                case Operand::Monitor: v[i] = find(monitors, s); break;
                case Operand::External: v[i] = b.external(s); break;
                // Drops the quotes that words left on: 'AB' is 4 characters long and gives the 2
                // between them.
                case Operand::Constant: v[i] = b.constant(s.substr(1, s.size() - 2)); break;
                case Operand::Global:
                    // A name declared by a global line comes first; another word is read as a
                    // decimal number.
                    v[i] = globals.count(s) ? globals[s] : std::stoi(s);
                    break;
                // Base 0 accepts decimal, 0x and octal forms. Reading a long long lets 0xFFFFFFFF
                // through, which the cast turns into -1.
                default: v[i] = static_cast<std::int32_t>(std::stoll(s, nullptr, 0));
                }
            }
            if (info.operandCount == 0) b.emit(static_cast<Op>(op));
            if (info.operandCount == 1) b.emit(static_cast<Op>(op), v[0]);
            if (info.operandCount == 2) b.emit(static_cast<Op>(op), v[0], v[1]);
            if (info.operandCount == 3) b.emit(static_cast<Op>(op), v[0], v[1], v[2]);
        }
    }
    return b.finish();
}

}  // namespace vm
