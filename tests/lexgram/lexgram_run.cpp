// Whole-process runs of lexgram for the tests.
#include "tests/lexgram/lexgram_run.h"

#include "tests/lexgram/tokendump.h"

namespace lexgram::test {

RunResult Workspace::run(const std::vector<std::string>& arguments) const {
    RunResult r;
    r.status = space_.run("lexgram", arguments, "out.txt", "err.txt");
    // A failed read leaves its string untouched, so a missing file shows as empty text.
    space_.read("out.txt", r.out);
    space_.read("err.txt", r.err);
    std::string tokenName = arguments.size() > 1 ? arguments[1] : "a.tok";
    std::string idName = arguments.size() > 2 ? arguments[2] : "a.ids";
    r.hasTokens = space_.read(tokenName, r.tokens);
    r.hasIdentifiers = space_.read(idName, r.identifierFile);
    std::string line;
    for (char c : r.identifierFile) {
        // The index of a line is the slot of its name, so empty lines are kept; text after the
        // last line end is dropped.
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            r.identifiers.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Comes after the split above, because the dump names each identifier by its slot's line.
    if (r.hasTokens) r.dump = dumpTokens(r.tokens, r.identifiers);
    return r;
}

RunResult Workspace::runSource(const std::string& source) const {
    write("a.hv", source);
    return run({"a.hv", "a.tok", "a.ids"});
}

}  // namespace lexgram::test
