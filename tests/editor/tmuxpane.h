// pcwen and tiwen in a real terminal: tmux runs a command in an 80x25 pane with a server of
// its own, keys are sent to it and the pane is read back.
#pragma once

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace editor::testing {

// Runs a program without a shell; its standard output.
inline std::string capture(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    ::close(pipeFds[0]);
    int status;
    ::waitpid(pid, &status, 0);
    return out;
}

inline bool haveTmux() { return capture({"tmux", "-V"}).rfind("tmux", 0) == 0; }

class Pane {
public:
    Pane(const std::string& command, const std::string& directory)
        : socket_("wentest" + std::to_string(::getpid()) + "-" + std::to_string(panes_++)) {
        capture({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "w", "-x",
                 "80", "-y", "25", "-c", directory, command});
    }
    ~Pane() { capture({"tmux", "-L", socket_, "kill-server"}); }

    void keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args = {"tmux", "-L", socket_, "send-keys", "-t", "w"};
        args.insert(args.end(), keys.begin(), keys.end());
        capture(args);
    }
    // Each key on its own, so that an escape sequence is never split across reads.
    void keysOneByOne(const std::vector<std::string>& keys) {
        for (const auto& k : keys) {
            this->keys({k});
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        std::string text = capture({"tmux", "-L", socket_, "capture-pane", "-p", "-t", "w"});
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string row = text.substr(start, end - start);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            out.push_back(row);
            start = end + 1;
        }
        out.resize(25);
        return out;
    }
    std::string text() {
        std::string all;
        for (const auto& r : rows()) all += r + "\n";
        return all;
    }
    // Waits until `predicate` holds for the pane, at most a few seconds.
    template <typename P>
    bool waitFor(P predicate) {
        for (int i = 0; i < 100; ++i) {
            if (predicate(rows())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool waitForText(const std::string& needle) {
        return waitFor([&](const std::vector<std::string>& r) {
            for (const auto& row : r)
                if (row.find(needle) != std::string::npos) return true;
            return false;
        });
    }

private:
    static inline int panes_ = 0;  // a socket of its own for every pane
    std::string socket_;
};

inline bool restored(const std::string& pane) {
    return pane.find("EXITED 0") != std::string::npos &&
           pane.find(" icanon") != std::string::npos && pane.find(" echo ") != std::string::npos;
}

}  // namespace editor::testing
