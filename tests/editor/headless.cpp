// The headless harness: a temporary drive tree and a fork/exec of the program (no shell).
#include "headless.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace editor::testing {

namespace fs = std::filesystem;

// An HV_BIN_DIR that is set but empty counts as unset, and the compiled-in macro of the same name
// is used instead.
std::string binDirectory() {
    const char* dir = std::getenv("HV_BIN_DIR");
    return dir != nullptr && *dir != '\0' ? dir : HV_BIN_DIR;
}

namespace {

// Skips the first `cells` screen cells of a UTF-8 row.
std::size_t cellOffset(const std::string& row, int cells) {
    std::size_t i = 0;
    for (int c = 0; c < cells && i < row.size(); ++c) {
        ++i;
        while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

// The bytes of a file; empty when it cannot be read.
std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string Screen::text(int row) const {
    const std::string& r = rows.at(row);
    const std::size_t start = cellOffset(r, 2);
    return start < r.size() ? r.substr(start) : std::string();
}

// Since run() trims trailing blanks, an unmarked row gives " " when text follows and "" when the
// whole row is blank.
std::string Screen::marker(int row) const {
    const std::string& r = rows.at(row);
    return r.substr(0, cellOffset(r, 1));
}

std::string Screen::dump() const {
    std::string out;
    for (const std::string& r : rows) out += r + "\n";
    return out + "cursor " + std::to_string(cursorRow) + " " + std::to_string(cursorColumn) +
           " status " + std::to_string(status) + "\n" + errors;
}

DriveTree::DriveTree() {
    // mkdtemp overwrites the X's in place, so it needs this writable copy, and root_ is taken only
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "wentest.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    fs::create_directories(root_ + "/drives/c/varisk/tmp");
    fs::create_directories(root_ + "/work");
}

DriveTree::~DriveTree() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void DriveTree::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
}

std::string DriveTree::read(const std::string& name) const { return readAll(path(name)); }

bool DriveTree::exists(const std::string& name) const { return fs::exists(path(name)); }

Screen DriveTree::run(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& keys, const std::vector<std::string>& environment,
                      long fileSizeLimit, long addressSpaceLimit,
                      const std::function<void(int)>& whileRunning) const {
    const std::string keyFile = root_ + "/keys";
    const std::string screenFile = root_ + "/screen";
    const std::string errorFile = root_ + "/stderr";
    const std::string outputFile = root_ + "/stdout";
    // The temporary stream closes at the end of the statement, so the keys are on disk before the
    // fork.
    std::ofstream(keyFile, std::ios::binary) << keys;
    // The tree can serve several runs; a screen left by an earlier one would pass for the result
    // of a program that died before writing its own.
    fs::remove(screenFile);

    // The child gets this list in place of the test's own environment. Entries of `environment`
    // are appended, so repeating a name from here adds a second entry and does not replace the
    // first.
    std::vector<std::string> env = {"HVDRIVES=" + root_ + "/drives",
                                    "WENKEYS=" + keyFile,
                                    "WENSCREEN=" + screenFile,
                                    "PATH=" + binDirectory() + ":/usr/bin:/bin",
                                    "HOME=" + root_,
                                    "TERM=dumb"};
    env.insert(env.end(), environment.begin(), environment.end());
    // execve does not search PATH, so a bare name is turned into a full path here.
    std::vector<std::string> args = {program[0] == '/' ? program : binDirectory() + "/" + program};
    args.insert(args.end(), arguments.begin(), arguments.end());

    const pid_t pid = ::fork();
    if (pid == 0) {
        // These point into the strings of args and env, which must stay unchanged until execve; a
        // null pointer ends each list.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // _exit skips the exit handlers and stdio buffers copied from the test process. Status 126
        // means the set-up failed, 127 that execve did.
        if (::chdir(work().c_str()) != 0) ::_exit(126);
        const int errors = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors < 0 || ::dup2(errors, 2) < 0) ::_exit(126);
        ::close(errors);
        const int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || ::dup2(output, 1) < 0) ::_exit(126);
        ::close(output);
        ::alarm(60);  // a program that hangs ends with SIGALRM instead of stalling the tests
        // Resource limits survive execve, so setting them in the child binds the program and
        // leaves the test process alone.
        if (addressSpaceLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(addressSpaceLimit),
                               static_cast<rlim_t>(addressSpaceLimit)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (fileSizeLimit > 0) {
            // An ignored signal stays ignored across execve, and writing past the limit would then
            // only fail with an error instead of ending the program.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                               static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // Called before waitpid, so the process id stays valid even if the program has already ended.
    if (whileRunning) whileRunning(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);

    Screen screen;
    // As in a shell, death by a signal gives 128 plus its number: a hang ended by SIGALRM (14)
    // reads as 142.
    screen.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    screen.errors = readAll(errorFile);
    screen.output = readAll(outputFile);
    std::ifstream in(screenFile, std::ios::binary);
    if (!in) {
        // Filler rows let tests index all 25 rows and fail on the comparison; the cursor stays at
        // -1.
        screen.rows.assign(25, "<no screen file>");
        return screen;
    }
    std::string line;
    for (int r = 0; r < 25 && std::getline(in, line); ++r) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        screen.rows.push_back(line);
    }
    // After the rows comes a line with a word and the two cursor numbers; the getline eats the
    // rest of it, so attrs starts on the line after.
    std::string word;
    in >> word >> screen.cursorRow >> screen.cursorColumn;
    std::getline(in, line);
    while (std::getline(in, line)) screen.attrs.push_back(line);
    // A short file is padded with empty rows, which keeps indexes 0 to 24 valid.
    screen.rows.resize(25);
    return screen;
}

}  // namespace editor::testing
