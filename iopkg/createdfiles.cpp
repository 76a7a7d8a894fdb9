// The record of created paths and the signal handler that removes them.
#include "iopkg/createdfiles.h"

#include <unistd.h>

namespace iopkg {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler has no other way to reach its record than a variable of its own: this is the
// one a RemoveOnSignal sets for its lifetime, and the handler only reads it.
std::atomic<const CreatedFiles*> signalRecord{nullptr};
std::atomic<bool> signalEndsBySignal{false};

void removeAndEnd(int signal) {
    if (const CreatedFiles* files = signalRecord.load()) files->removeFromSignal();
    if (!signalEndsBySignal.load()) ::_exit(1);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // waits until the handler returns, then ends the program as it would have
}

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : endingSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

CreatedFiles::CreatedFiles(std::size_t capacity)
    : entries_(std::make_unique<Entry[]>(capacity)), capacity_(capacity) {}

bool CreatedFiles::add(std::string_view hostPath, Kind kind) {
    const std::size_t n = count_.load(std::memory_order_relaxed);
    if (n == capacity_) return false;
    Entry& entry = entries_[n];
    entry.path = std::string(hostPath);
    entry.kind = kind;
    entry.live.store(true, std::memory_order_relaxed);
    count_.store(n + 1, std::memory_order_release);
    return true;
}

void CreatedFiles::drop(std::string_view hostPath) {
    std::size_t n = count_.load(std::memory_order_relaxed);
    for (std::size_t i = n; i-- > 0;) {
        if (entries_[i].live.load() && entries_[i].path == hostPath) {
            entries_[i].live.store(false);
            break;
        }
    }
    // Dropped entries at the end are given back, so a record used over and over stays small.
    while (n > 0 && !entries_[n - 1].live.load()) --n;
    count_.store(n, std::memory_order_release);
}

void CreatedFiles::removeAll() {
    removeFromSignal();
    keepAll();
}

void CreatedFiles::keepAll() {
    const std::size_t n = count_.load(std::memory_order_relaxed);
    count_.store(0, std::memory_order_release);
    for (std::size_t i = 0; i < n; ++i) entries_[i].live.store(false);
}

void CreatedFiles::removeFromSignal() const noexcept {
    for (std::size_t i = count_.load(std::memory_order_acquire); i-- > 0;) {
        const Entry& entry = entries_[i];
        if (!entry.live.load()) continue;
        if (entry.kind == Kind::directory)
            ::rmdir(entry.path.c_str());
        else
            ::unlink(entry.path.c_str());
    }
}

RemoveOnSignal::RemoveOnSignal(const CreatedFiles& files, End end) {
    signalRecord.store(&files);
    signalEndsBySignal.store(end == End::bySignal);
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    action.sa_mask = endingSet();  // one removal at a time
    for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
        ::sigaction(endingSignals[i], &action, &saved_[i]);
        // A signal the program was started to ignore stays ignored.
        if (saved_[i].sa_handler == SIG_IGN) ::sigaction(endingSignals[i], &saved_[i], nullptr);
    }
}

RemoveOnSignal::~RemoveOnSignal() {
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        ::sigaction(endingSignals[i], &saved_[i], nullptr);
    signalRecord.store(nullptr);
}

HoldSignals::HoldSignals() {
    const sigset_t set = endingSet();
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

HoldSignals::~HoldSignals() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace iopkg
