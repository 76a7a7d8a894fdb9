// Whole-process runs of reflow for the tests.
#include "tests/reflow/reflow_run.h"

namespace reflow::test {

// Drops each carriage return, not just those before a line feed.
std::string withoutReturns(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != '\r') s += c;
    return s;
}

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Blanks inside strings and comments go too, so a comparison of two results shows lost or changed
// characters but not changed spacing. A form feed stays.
std::string withoutLayout(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    return s;
}

std::string Workspace::read(const std::string& name) const {
    std::string content;
    space_.read(name, content);
    return content;
}

RunResult Workspace::run(const std::vector<std::string>& arguments,
                         const std::string& outName) const {
    RunResult r;
    r.status = space_.run("reflow", arguments, outName, "err.txt");
    // The rfind from position 0 is a test for the prefix. Output sent to a device is not read
    // back, so raw and out stay empty.
    if (outName.rfind("/dev/", 0) != 0) r.raw = read(outName);
    r.out = withoutReturns(r.raw);
    r.err = withoutReturns(read("err.txt"));
    return r;
}

std::string programText(const std::string& out) {
    std::string text;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        // end moves past the line feed so that a kept line keeps it; a last line without one runs
        // to the end of the text.
        end = end == std::string::npos ? out.size() : end + 1;
        const std::string line = out.substr(at, end - at);
        // Diagnostics are known only by this prefix, so no program line in a test may begin with
        // it.
        if (line.rfind("Line ", 0) != 0) text += line;
        at = end;
    }
    return text;
}

int diagnosticCount(const std::string& out) {
    // The first line has no line feed before it, so the search below cannot find it and it is
    // counted here.
    int n = out.rfind("Line ", 0) == 0 ? 1 : 0;
    for (std::size_t at = out.find("\nLine "); at != std::string::npos;
         at = out.find("\nLine ", at + 1))
        ++n;
    return n;
}

RunResult Workspace::format(const std::string& source, const std::string& option) const {
    write("a.hv", source);
    // An empty string must not be passed on, as the program would see it as a second argument.
    if (option.empty()) return run({"a.hv"});
    return run({"a.hv", option});
}

}  // namespace reflow::test
