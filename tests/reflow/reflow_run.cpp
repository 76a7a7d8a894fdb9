// Whole-process runs of reflow for the tests.
#include "tests/reflow/reflow_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace reflow::test {

namespace fs = std::filesystem;

namespace {

std::string binDir() {
    const char* env = std::getenv("HV_BIN_DIR");
    return env && *env ? env : HV_BIN_DIR;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string withoutReturns(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != '\r') s += c;
    return s;
}

std::string withoutLayout(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    return s;
}

Workspace::Workspace() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Short: the I/O package binds at most 63 characters of an argument.
        fs::path p = fs::temp_directory_path() / ("rf" + std::to_string(rd() % 1000000));
        if (fs::create_directory(p)) {
            dir_ = p;
            return;
        }
    }
    throw std::runtime_error("no temporary directory");
}

Workspace::~Workspace() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void Workspace::write(const std::string& name, const std::string& content) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << content;
}

std::string Workspace::read(const std::string& name) const { return readFile(dir_ / name); }

RunResult Workspace::run(const std::vector<std::string>& arguments,
                         const std::string& outName) const {
    std::string command = "cd '" + dir_.string() + "' && '" + binDir() + "/reflow'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    command += " >'" + outName + "' 2>err.txt";
    const int raw = std::system(command.c_str());
    RunResult r;
    r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (outName.rfind("/dev/", 0) != 0) r.raw = readFile(dir_ / outName);
    r.out = withoutReturns(r.raw);
    r.err = withoutReturns(readFile(dir_ / "err.txt"));
    return r;
}

std::string programText(const std::string& out) {
    std::string text;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        end = end == std::string::npos ? out.size() : end + 1;
        const std::string line = out.substr(at, end - at);
        if (line.rfind("Line ", 0) != 0) text += line;
        at = end;
    }
    return text;
}

int diagnosticCount(const std::string& out) {
    int n = out.rfind("Line ", 0) == 0 ? 1 : 0;
    for (std::size_t at = out.find("\nLine "); at != std::string::npos;
         at = out.find("\nLine ", at + 1))
        ++n;
    return n;
}

RunResult Workspace::format(const std::string& source, const std::string& option) const {
    write("a.hv", source);
    if (option.empty()) return run({"a.hv"});
    return run({"a.hv", option});
}

}  // namespace reflow::test
