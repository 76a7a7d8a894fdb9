// Child programs: command-line words, redirections, program search, start and wait.
// No shell is involved: the words go to the program as they are.
#include "platform/dos/child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/childwait.h"
#include "platform/dos/files.h"
#include "platform/dos/names.h"

// Runs a child program from a command line and waits for it to end. The line is split at blanks,
// redirections are taken out of the words, and the first word left names the program. The
// redirection targets are opened first, then the program is looked up, and only then is the child
// started with its handles, signals and process group set. A failure before the start returns a
// default ChildEnd.
extern char** environ;

namespace dos {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The words are views into the line, so its text must outlive them. Quotes have no meaning here:
// "b c" in quotes is two words.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        // Blanks at the end of the line leave start equal to i, which would add an empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The last part of a DOS or host name: what follows the last '\', '/' or drive colon.
std::string_view baseName(std::string_view name) {
    const std::size_t cut = name.find_last_of("\\/:");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// A drive colon counts too: "C:X" has a directory part.
bool hasDirectory(std::string_view name) { return baseName(name).size() != name.size(); }

bool isProgramFile(const std::string& path) {
    struct stat status {};
    // Directories usually have the execute bit as well, hence the test for a regular file.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Standard handles of the child: the host descriptor each of 0, 1, 2 gets, or -1 to inherit.
struct Redirection {
    int output = -1;
    int error = -1;
    // Owns both descriptors. A copy would close them a second time, so pass it by reference.
    ~Redirection() {
        if (output >= 0) closeFile(output);
        if (error >= 0) closeFile(error);
    }
};

ChildEnd spawnAndWait(const std::string& path, const CommandLine& command,
                      const Redirection& redirect, const ChildWatch& watch) {
    std::vector<std::string> words;
    words.push_back(path);
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    // The pointers go into the strings of words, which must not grow or change from here until the
    // spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Handle 1 is set first, so that 2>&1 copies the redirected output, wherever it stood on the
    // line.
    if (redirect.output >= 0) posix_spawn_file_actions_adddup2(&actions, redirect.output, 1);
    if (command.errorToOutput)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (redirect.error >= 0)
        posix_spawn_file_actions_adddup2(&actions, redirect.error, 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    // Ignored signals stay ignored across an exec, so the child gets them all back at their
    // defaults, except the two whose handling cannot be changed.
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    // The signal mask is inherited as well; the child starts with nothing blocked.
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);  // a process group of its own
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    ChildEnd end;
    int ending = 0;
    {
        // Set up before the child exists and gone at the end of this block, before the raise
        // below.
        const ChildSignals signals;
        pid_t child = 0;
        // posix_spawn returns an error number, not -1; when it fails, end keeps its default value.
        if (posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ) == 0)
            end = waitForChild(child, watch, signals, ending);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (ending != 0) ::raise(ending);  // this program's own handling of the signal, now
    return end;
}

}  // namespace

// "sort a.txt > out 2>&1" gives program "sort", argument "a.txt", standardOutput "out" and
// errorToOutput true. Operators count only as words of their own: ">out" is an ordinary word.
CommandLine parseCommandLine(std::string_view line) {
    CommandLine command;
    bool named = false;
    const std::vector<std::string_view> words = splitWords(line);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == ">" || word == "2>") {
            if (i + 1 == words.size()) {
                command.malformed = true;
                break;
            }
            const std::string target(words[++i]);
            if (word == ">") {
                command.standardOutput = target;
            } else {
                command.standardError = target;
                // Of "2>" and "2>&1" the later one on the line wins; each clears what the other
                // set.
                command.errorToOutput = false;
            }
        } else if (word == "2>&1") {
            command.errorToOutput = true;
            command.standardError.clear();
        } else if (!named) {
            command.program = std::string(word);
            named = true;
        } else {
            command.arguments.emplace_back(word);
        }
    }
    return command;
}

std::string findProgram(std::string_view dosName) {
    if (dosName.empty()) return {};
    const std::string named = hostPath(dosName);
    std::vector<std::string> candidates;
    // Without a dot in its last part, a name is tried only with .com and then .exe added, not as
    // it stands.
    if (baseName(dosName).find('.') == std::string_view::npos) {
        candidates = {named + ".com", named + ".exe"};
    } else {
        candidates = {named};
    }
    for (const std::string& candidate : candidates) {
        if (isProgramFile(candidate)) return candidate;
    }
    // A name with a directory part is not searched for along PATH.
    if (hasDirectory(dosName)) return {};
    const char* path = std::getenv("PATH");
    std::string_view directories = path != nullptr ? path : "";
    while (!directories.empty()) {
        const std::size_t colon = directories.find(':');
        const std::string_view directory = directories.substr(0, colon);
        // The last entry has no colon; npos + 1 would wrap to 0 and start the same list again for
        // ever.
        directories =
            colon == std::string_view::npos ? std::string_view{} : directories.substr(colon + 1);
        if (directory.empty()) continue;  // the current directory was tried first
        // The directory order comes first: an .exe in an earlier directory is found before a .com
        // in a later one.
        for (const std::string& candidate : candidates) {
            std::string full(directory);
            full += '/';
            full += candidate;
            if (isProgramFile(full)) return full;
        }
    }
    return {};
}

ChildEnd runProgram(const CommandLine& command, const ChildWatch& watch) {
    if (command.malformed || command.program.empty()) return {};
    Redirection redirect;
    if (!command.standardOutput.empty()) {
        redirect.output = createWithoutLinks(command.standardOutput);
        if (redirect.output < 0) return {};
    }
    if (!command.standardError.empty() && !command.errorToOutput) {
        redirect.error = createWithoutLinks(command.standardError);
        // On this return the destructor of redirect closes an output file already opened.
        if (redirect.error < 0) return {};
    }
    const std::string path = findProgram(command.program);
    if (path.empty()) return {};
    std::fflush(nullptr);  // what this program wrote comes before what the child writes
    return spawnAndWait(path, command, redirect, watch);
}

int runProgram(const CommandLine& command) { return runProgram(command, ChildWatch{}).status; }

int runProgram(std::string_view line) { return runProgram(parseCommandLine(line)); }

}  // namespace dos
