// walkasm: the table-program assembler, a build tool.
//   walkasm names SOURCE --header OUT.h [--namespace NS]
//   walkasm table SOURCE --name NAME --header OUT.h --source OUT.cpp [--list OUT.lst]
//                 [--namespace NS] [--names FILE]...
//   walkasm list SOURCE [--names FILE]...        (disassembly on standard output)
// A fault in a source is reported as "file:line: message" and the exit status is 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "walk/asm/assembler.h"
#include "walk/asm/lexer.h"
#include "walk/asm/writer.h"
#include "walk/disasm.h"

namespace {

// Command-line front end that turns one source into generated C++ files or a listing. The
// arguments are gathered into one options record, then the mode picks what to read and what to
// write. Input is read and assembled before an output is opened, so a fault in a source leaves
// existing outputs untouched. The exit status is 0 on success, 1 for a source fault or failed
// write, and 2 for bad usage.
struct Options {
    std::string mode, source, header, cpp, list, ns, name;
    std::vector<std::string> names;
};

int usage() {
    std::cerr << "usage: walkasm names SOURCE --header OUT.h [--namespace NS]\n"
                 "       walkasm table SOURCE --name NAME --header OUT.h --source OUT.cpp"
                 " [--list OUT.lst] [--namespace NS] [--names FILE]...\n"
                 "       walkasm list SOURCE [--names FILE]...\n";
    return 2;
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so the test below also catches errors that appear only then, as
    // well as a failed open.
    out.close();
    if (!out) {
        std::cerr << "walkasm: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) return usage();
    o.mode = args[0];
    o.source = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) {
        // Options come in pairs, so a last option without its value is a usage error.
        if (i + 1 >= args.size()) return usage();
        const std::string& k = args[i];
        // Steps over the value, so the loop's own increment lands on the next option. A repeated
        // option keeps its last value, except --names, which collects them in order.
        const std::string& v = args[++i];
        if (k == "--header")
            o.header = v;
        else if (k == "--source")
            o.cpp = v;
        else if (k == "--list")
            o.list = v;
        else if (k == "--namespace")
            o.ns = v;
        else if (k == "--name")
            o.name = v;
        else if (k == "--names")
            o.names.push_back(v);
        else
            return usage();
    }
    try {
        if (o.mode == "names") {
            if (o.header.empty()) return usage();
            return write(o.header,
                         walkasm::namesHeader(o.source, walkasm::readNames(o.source), o.ns))
                       ? 0
                       : 1;
        }
        if (o.mode == "list") {
            walkasm::Assembly a = walkasm::assemble(o.source, o.names);
            // The view refers into the assembly, so it must not outlive it.
            walkasm::ProgramView v = walkasm::view(a, o.source);
            std::cout << walk::disassemble(v.program);
            return 0;
        }
        if (o.mode == "table") {
            if (o.header.empty() || o.cpp.empty() || o.name.empty()) return usage();
            walkasm::Assembly a = walkasm::assemble(o.source, o.names);
            // The && stops at the first failed write: without a header no source file is written,
            // and the listing needs both.
            bool ok = write(o.header, walkasm::tableHeader(o.source, a, o.name, o.ns)) &&
                      write(o.cpp, walkasm::tableSource(o.source, a, o.name, o.ns));
            if (ok && !o.list.empty()) {
                walkasm::ProgramView v = walkasm::view(a, o.name);
                ok = write(o.list, walk::disassemble(v.program));
            }
            return ok ? 0 : 1;
        }
        // An unknown mode is noticed only here, after its options have been parsed.
        return usage();
    } catch (const walkasm::SourceError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
