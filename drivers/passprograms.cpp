// The include directory of the driver stand-ins, finding pass programs and starting one.
#include "drivers/passprograms.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos/installpath.h"
#include "platform/dos/names.h"

// Finds helper programs on the host and runs one as a child process, waiting for it to end.
// findPassProgram walks the ordered list from candidates and returns the first path isProgram
// accepts; runPass needs such a path because it does no PATH search itself. Nothing is cached: the
// environment variables and the install directory are consulted on each call.
extern char** environ;

namespace drivers {

std::string includeDirectory() {
    const char* value = std::getenv("HVCINC");
    if (value != nullptr && *value != '\0') return std::string(value) + "\\";
    return dos::installDirectory() + "\\hvincl\\";
}

namespace {

// The regular-file test matters because a directory can pass the X_OK check too.
bool isProgram(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> candidates(std::string_view name) {
    const std::string installed = dos::installDirectory() + "\\hvlib\\" + std::string(name);
    std::vector<std::string> out = {dos::hostPath(installed + ".exe"), dos::hostPath(installed)};
    const char* path = std::getenv("PATH");
    std::string_view directories = path != nullptr ? path : "";
    while (!directories.empty()) {
        const std::size_t colon = directories.find(':');
        const std::string directory(directories.substr(0, colon));
        directories =
            colon == std::string_view::npos ? std::string_view{} : directories.substr(colon + 1);
        // PATH "/a::/b" yields only /a and /b; an empty entry would otherwise turn into "/" +
        // name, in the root directory.
        if (directory.empty()) continue;
        for (const char* ending : {"", ".exe", ".com"})
            out.push_back(directory + "/" + std::string(name) + ending);
    }
    return out;
}

}  // namespace

std::string findPassProgram(std::string_view name) {
    for (const std::string& candidate : candidates(name))
        if (isProgram(candidate)) return candidate;
    return {};
}

std::string searchedPlaces(std::string_view name) {
    return dos::installDirectory() + "\\hvlib\\" + std::string(name) + ".exe or PATH";
}

int runPass(const std::string& program, const std::vector<std::string>& arguments, int output,
            int input) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers refer into the strings of `words`, which must stay unchanged until the spawn
    // is done.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made in the child does not inherit close-on-exec, so a descriptor opened with
    // O_CLOEXEC still works as its standard output.
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int failed =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return 127;
    int status = 0;
    // A signal caught while waiting gives EINTR; without the retry the child would be left
    // unreaped.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 127;
    }
    // WEXITSTATUS means something only after a normal exit, so signals are handled first: signal 9
    // gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace drivers
