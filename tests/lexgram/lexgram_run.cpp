// Whole-process runs of lexgram for the tests.
#include "tests/lexgram/lexgram_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "tests/lexgram/tokendump.h"

namespace lexgram::test {

namespace fs = std::filesystem;

namespace {

std::string binDir() {
    const char* env = std::getenv("HV_BIN_DIR");
    return env && *env ? env : HV_BIN_DIR;
}

bool readFile(const fs::path& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    content = s.str();
    return true;
}

}  // namespace

Workspace::Workspace() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("lexgram-test-" + std::to_string(rd()));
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
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

RunResult Workspace::run(const std::vector<std::string>& arguments) const {
    std::string command = "cd '" + dir_.string() + "' && '" + binDir() + "/lexgram'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    command += " >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    RunResult r;
    r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    readFile(dir_ / "out.txt", r.out);
    readFile(dir_ / "err.txt", r.err);
    std::string tokenName = arguments.size() > 1 ? arguments[1] : "a.tok";
    std::string idName = arguments.size() > 2 ? arguments[2] : "a.ids";
    r.hasTokens = readFile(dir_ / tokenName, r.tokens);
    r.hasIdentifiers = readFile(dir_ / idName, r.identifierFile);
    std::string line;
    for (char c : r.identifierFile) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            r.identifiers.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (r.hasTokens) r.dump = dumpTokens(r.tokens, r.identifiers);
    return r;
}

RunResult Workspace::runSource(const std::string& source) const {
    write("a.hv", source);
    return run({"a.hv", "a.tok", "a.ids"});
}

}  // namespace lexgram::test
