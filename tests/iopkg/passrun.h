// Whole-process runs of a pass program of the build (build/bin, or $HV_BIN_DIR) in a fresh
// temporary directory, for the tests of the pass programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace iopkg::test {

class PassWorkspace {
public:
    // The directory is named `prefix` and a number of at most six digits: short, since the I/O
    // package binds at most 63 characters of an argument.
    explicit PassWorkspace(const std::string& prefix);
    ~PassWorkspace();
    PassWorkspace(const PassWorkspace&) = delete;
    PassWorkspace& operator=(const PassWorkspace&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // Writes `content` to `name` in dir(), making the directories on its way.
    void write(const std::string& name, const std::string& content) const;
    // The bytes of `name` in dir() (a path outside it when absolute); false if it cannot be read.
    bool read(const std::string& name, std::string& content) const;
    // Runs `program` with `arguments` (each quoted as one word) in dir(), standard output to
    // `outName` and standard error to `errName`; the exit status, or -1 when it did not exit.
    int run(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& outName, const std::string& errName) const;

private:
    std::filesystem::path dir_;
};

}  // namespace iopkg::test
