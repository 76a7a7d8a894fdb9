// What a run has created and must take away again if it does not finish: the temporary files of
// the I/O package's replaced outputs, the installer's directories and copies.
//
// CreatedFiles is a record of host paths, each a file or a directory, removed newest first by
// removeAll (a failure of the program's own) or by the handler that RemoveOnSignal installs for
// SIGINT, SIGTERM and SIGHUP. The handler only reads what add has finished: an entry is written
// whole before the count that makes it visible grows, and its path is never changed afterwards,
// so removing from a signal handler needs nothing but unlink and rmdir. Its capacity is fixed
// when it is made, so nothing is allocated where a handler could look.
//
// Between creating a path and recording it a signal could end the program; HoldSignals keeps
// the three signals waiting over that span (they arrive when it ends, with the path recorded).
#pragma once

#include <signal.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace iopkg {

class CreatedFiles {
public:
    enum class Kind { file, directory };

    explicit CreatedFiles(std::size_t capacity);
    CreatedFiles(const CreatedFiles&) = delete;
    CreatedFiles& operator=(const CreatedFiles&) = delete;

    // Records a host path to remove; false when the record is full.
    bool add(std::string_view hostPath, Kind kind);
    // The path is no longer removed (it was kept, or is gone already).
    void drop(std::string_view hostPath);
    // Removes every recorded path, newest first, and empties the record. A directory that is
    // not empty stays (it holds what this run did not create).
    void removeAll();
    // Forgets every path: the run has finished and keeps what it made.
    void keepAll();
    // removeAll for a signal handler: unlink and rmdir only, the record left as it is.
    void removeFromSignal() const noexcept;
    std::size_t size() const { return count_.load(std::memory_order_acquire); }

private:
    struct Entry {
        std::string path;
        Kind kind = Kind::file;
        std::atomic<bool> live{false};
    };
    std::unique_ptr<Entry[]> entries_;
    std::size_t capacity_;
    std::atomic<std::size_t> count_{0};
};

// While it lives, SIGINT, SIGTERM and SIGHUP remove what `files` records and then end the
// program: with status 1 (`End::statusOne`), or by the signal itself (`End::bySignal`), as it
// would have ended without the handler. A signal the program was started to ignore stays
// ignored. One at a time; the old handlers come back after it.
class RemoveOnSignal {
public:
    enum class End { statusOne, bySignal };
    RemoveOnSignal(const CreatedFiles& files, End end);
    ~RemoveOnSignal();
    RemoveOnSignal(const RemoveOnSignal&) = delete;
    RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

private:
    struct sigaction saved_[3]{};
};

// Keeps SIGINT, SIGTERM and SIGHUP waiting while it lives.
class HoldSignals {
public:
    HoldSignals();
    ~HoldSignals();
    HoldSignals(const HoldSignals&) = delete;
    HoldSignals& operator=(const HoldSignals&) = delete;

private:
    sigset_t saved_{};
};

}  // namespace iopkg
