// A real terminal for the tests: tmux runs a shell command in one pane (80x25 unless told
// otherwise) on a server of its own, keys are sent to it and the pane's rows are read back.
// Every tmux command is started without a shell; only the pane's own command goes through the
// shell tmux starts for it. Tests skip themselves when haveTmux() is false.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tmuxtest {

// Runs `args` (the program looked up on PATH) without a shell; its standard output. With
// `discardErrors` its standard error goes to /dev/null.
inline std::string capture(const std::vector<std::string>& args, bool discardErrors = false) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (discardErrors) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    if (pid < 0) {
        ::close(pipeFds[0]);
        return out;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    ::close(pipeFds[0]);
    int status;
    ::waitpid(pid, &status, 0);
    return out;
}

inline bool haveTmux() { return capture({"tmux", "-V"}, true).rfind("tmux", 0) == 0; }

class Pane {
public:
    // `command` runs in the pane's shell, in `directory` (empty: the test's own).
    explicit Pane(const std::string& command, const std::string& directory = "", int columns = 80,
                  int rows = 25)
        : home_(makeHome()) {
        std::vector<std::string> args = {
            "new-session",       "-d", "-s", "t", "-x", std::to_string(columns), "-y",
            std::to_string(rows)};
        if (!directory.empty()) args.insert(args.end(), {"-c", directory});
        args.push_back(command);
        tmux(args);
    }
    ~Pane() {
        tmux({"kill-server"}, true);
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    // The keys in tmux's names ("Enter", "Down", "M-c", "C-c"); other text is typed as it is.
    void keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args = {"send-keys", "-t", "t"};
        args.insert(args.end(), keys.begin(), keys.end());
        tmux(args);
    }
    // Each key on its own, so that an escape sequence is never split across reads.
    void keysOneByOne(const std::vector<std::string>& keys) {
        for (const auto& k : keys) {
            this->keys({k});
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    // Pastes `text` as the terminal pastes: line feeds become carriage returns, and the paste
    // marks go around it when the program has switched bracketed paste on.
    void paste(const std::string& text) {
        tmux({"set-buffer", "-b", "paste", "--", text});
        tmux({"paste-buffer", "-p", "-b", "paste", "-t", "t"});
    }
    void resize(int columns, int rows) {
        tmux({"resize-window", "-t", "t", "-x", std::to_string(columns), "-y",
              std::to_string(rows)});
    }
    // Copies what the program writes to the terminal into `file` (empty: stops copying).
    void pipeOutput(const std::string& file) {
        if (file.empty())
            tmux({"pipe-pane", "-t", "t"});
        else
            tmux({"pipe-pane", "-t", "t", "-o", "cat >> '" + file + "'"});
    }

    // The first 25 rows, blank ones filled in, trailing blanks removed; with `escapes` the
    // colours and attributes as escape sequences.
    std::vector<std::string> rows(bool escapes = false) {
        std::vector<std::string> args = {"capture-pane", "-p", "-t", "t"};
        if (escapes) args.push_back("-e");
        std::istringstream text(tmux(args));
        std::vector<std::string> out;
        for (std::string row; std::getline(text, row);) {
            while (!row.empty() && row.back() == ' ') row.pop_back();
            out.push_back(row);
        }
        out.resize(25);
        return out;
    }
    // The rows, each ended by a newline.
    std::string text() {
        std::string all;
        for (const auto& r : rows()) all += r + "\n";
        return all;
    }
    // The terminal device of the pane ("/dev/pts/3").
    std::string tty() {
        std::string name = tmux({"display-message", "-p", "-t", "t", "#{pane_tty}"});
        while (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }
    // "row column" of the cursor and a newline.
    std::string cursor() {
        return tmux({"display-message", "-p", "-t", "t", "#{cursor_y} #{cursor_x}"});
    }

    // Waits until `predicate` holds for the rows, at most ten seconds.
    template <typename P>
    bool waitFor(P predicate) {
        for (int tries = 0; tries < 200; ++tries) {
            if (predicate(rows())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits until some row holds `needle`.
    bool waitForText(const std::string& needle) {
        return waitFor([&](const std::vector<std::string>& r) {
            for (const auto& row : r)
                if (row.find(needle) != std::string::npos) return true;
            return false;
        });
    }
    // Waits until row `row` starts with `start`.
    bool waitForRow(int row, const std::string& start) {
        return waitFor(
            [&](const std::vector<std::string>& r) { return r[row].starts_with(start); });
    }
    // Waits until some row starts with `start`.
    bool waitForAnyRow(const std::string& start) {
        return waitFor([&](const std::vector<std::string>& r) {
            for (const auto& row : r)
                if (row.starts_with(start)) return true;
            return false;
        });
    }

private:
    // A directory of its own for the server's socket: a killed server may still hold its
    // socket for a moment, so no two panes share one.
    static std::string makeHome() {
        std::string name = "/tmp/tmuxpane.XXXXXX";
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        return name;
    }
    std::string tmux(const std::vector<std::string>& args, bool discardErrors = false) {
        std::vector<std::string> all = {"env",        "-u", "TMUX",      "tmux", "-S",
                                        home_ + "/s", "-f", "/dev/null", "-u"};
        all.insert(all.end(), args.begin(), args.end());
        return capture(all, discardErrors);
    }

    std::string home_;
};

// The words of the rows, a ';' at a word's end dropped: the modes "stty -a" printed there.
inline std::set<std::string> sttyWords(const std::vector<std::string>& rows) {
    std::set<std::string> words;
    for (const std::string& row : rows) {
        std::istringstream line(row);
        for (std::string word; line >> word;)
            words.insert(word.back() == ';' ? word.substr(0, word.size() - 1) : word);
    }
    return words;
}

}  // namespace tmuxtest
