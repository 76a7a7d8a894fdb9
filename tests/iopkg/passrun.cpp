// Whole-process runs of pass programs for the tests.
#include "tests/iopkg/passrun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace iopkg::test {

namespace fs = std::filesystem;

namespace {

std::string binDir() {
    const char* env = std::getenv("HV_BIN_DIR");
    // An unset variable and an empty one both fall back to the directory compiled in as the macro
    // of the same name.
    return env && *env ? env : HV_BIN_DIR;
}

}  // namespace

PassWorkspace::PassWorkspace(const std::string& prefix) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / (prefix + std::to_string(rd() % 1000000));
        // create_directory returns false when the directory already exists, so a number in use
        // just draws another; the one kept is new and empty.
        if (fs::create_directory(p)) {
            dir_ = p;
            return;
        }
    }
    throw std::runtime_error("no temporary directory");
}

PassWorkspace::~PassWorkspace() {
    // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void PassWorkspace::write(const std::string& name, const std::string& content) const {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

bool PassWorkspace::read(const std::string& name, std::string& content) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    content = s.str();
    return true;
}

int PassWorkspace::run(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& outName, const std::string& errName) const {
    // The cd comes first, so the redirections and relative arguments resolve in dir_, and so would
    // a relative bin directory.
    std::string command = "cd '" + dir_.string() + "' && '" + binDir() + "/" + program + "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    command += " >'" + outName + "' 2>'" + errName + "'";
    const int raw = std::system(command.c_str());
    // -1 also covers a child that system() could not start; a program the shell cannot find gives
    // 127.
    return raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace iopkg::test
