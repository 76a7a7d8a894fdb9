// Test helpers for the installer: a small distribution made from the installer's own file list
// (each file holding its source name; program files carrying a stored install path), a
// scripted console, and a free-space service that tells chosen values.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/console.h"
#include "install/distribution.h"
#include "platform/dos/disk.h"
#include "tests/platform/dos/scratch.h"

namespace installtest {

namespace fs = std::filesystem;

constexpr install::Step allSteps[] = {install::Step::installDirectory, install::Step::help,
                                      install::Step::includes,         install::Step::library,
                                      install::Step::diskThree,        install::Step::demos};

inline int disketteOf(install::Step step) {
    switch (step) {
    case install::Step::installDirectory:
    case install::Step::help: return 1;
    case install::Step::includes:
    case install::Step::library: return 2;
    case install::Step::diskThree:
    case install::Step::demos: return 3;
    }
    return 0;
}

inline std::string hostName(std::string_view dosName) {
    std::string name(dosName);
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

// Where the stored install path stands in a made program file.
constexpr std::size_t madePathOffset = 3000;

// The content of a made distribution file: its source name, and for a program file that
// carries the install path, the stored path at madePathOffset.
inline std::string madeContent(std::string_view source, bool patched) {
    std::string text = "file " + std::string(source) + "\n";
    if (!patched) return text;
    text.resize(madePathOffset, '\x90');
    text += std::string("c:\\varisk\0", 10);
    text += "\r\n\x1a tail of " + std::string(source);
    return text;
}

// Writes every source file of the list (both machine variants) into `root`/diskN (three
// diskettes) or into `root` itself (one folder), with the markers.
inline void makeDistribution(const fs::path& root, bool threeDiskettes) {
    auto folder = [&](int disk) {
        return threeDiskettes ? root / ("disk" + std::to_string(disk)) : root;
    };
    for (install::Step step : allSteps) {
        for (const install::DistFile& file : install::distributionStep(step)) {
            for (std::string_view source : {file.pcSource, file.tiSource}) {
                if (source.empty()) continue;
                const fs::path path = folder(disketteOf(step)) / hostName(source);
                fs::create_directories(path.parent_path());
                scratch::writeAll(path, madeContent(source, file.patched));
            }
        }
    }
    fs::create_directories(folder(2));
    fs::create_directories(folder(3));
    scratch::writeAll(folder(2) / "disk2", "2\n");
    scratch::writeAll(folder(3) / "disk3", "3\n");
}

// Replaces the contents of `into` by those of `from`.
inline void insertDiskette(const fs::path& from, const fs::path& into) {
    for (const auto& entry : fs::directory_iterator(into)) fs::remove_all(entry.path());
    fs::copy(from, into, fs::copy_options::recursive);
}

// Replies from a list; `beforeReply` (when set) is called with the output so far before each
// reply is handed out, so a test can act at a prompt (change the diskette, say).
class ScriptConsole : public install::Console {
public:
    explicit ScriptConsole(std::vector<std::string> replies) : replies_(std::move(replies)) {}
    void write(std::string_view text) override { output += text; }
    std::optional<std::string> readLine() override {
        if (beforeReply) beforeReply(output);
        if (next_ >= replies_.size()) return std::nullopt;
        return replies_[next_++];
    }
    std::string output;
    std::function<void(const std::string&)> beforeReply;

private:
    std::vector<std::string> replies_;
    std::size_t next_ = 0;
};

// Drives c and e are valid with plenty of room unless answers are queued: each call takes the
// next queued answer, and the last one stays.
class ChosenSpace : public dos::FreeSpaceService {
public:
    dos::FreeSpace freeSpace(int drive) const override {
        ++calls;
        if (drive != 3 && drive != 5) return dos::FreeSpace{};
        if (answers.empty()) return dos::clampFreeSpace(100u << 20, 1u << 30);
        const dos::FreeSpace space = answers.front();
        if (answers.size() > 1) answers.pop_front();
        return space;
    }
    mutable std::deque<dos::FreeSpace> answers;
    mutable int calls = 0;
};

inline dos::FreeSpace space(std::uint16_t perCluster, std::uint16_t clusters,
                            std::uint16_t bytesPerSector) {
    dos::FreeSpace s;
    s.sectorsPerCluster = perCluster;
    s.availableClusters = clusters;
    s.bytesPerSector = bytesPerSector;
    s.totalClusters = clusters;
    return s;
}

}  // namespace installtest
