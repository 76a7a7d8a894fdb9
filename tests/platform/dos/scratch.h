// Test helpers: a scratch directory, and environment variables and the current directory
// changed for one test and put back afterwards.
#pragma once

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace scratch {

class Directory {
public:
    // The directory exists as soon as the constructor returns, and its whole tree is removed by
    // the destructor. Copying is deleted because two owners would both remove it.
    Directory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hvtest-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in the buffer, so pattern is
        // the real path only after this call.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~Directory() {
        std::error_code ignored;
        // The error_code overload reports a failure instead of throwing, since an exception
        // leaving a destructor would end the test program.
        std::filesystem::remove_all(path_, ignored);
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

class Env {
public:
    // `value` empty optional: unset the variable for the test.
    Env(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the variable changes, because setenv and unsetenv may
        // invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~Env() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    std::string name_;
    // Empty if the variable was not set before; one set to "" is held as an empty string and put
    // back as such.
    std::optional<std::string> old_;
};

class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& path)
        : old_(std::filesystem::current_path()) {
        // old_ is already filled by the initializer here, so it names the directory from before
        // the change.
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path old_;
};

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened yields an empty string, the same as an empty file.
    text << in.rdbuf();
    return text.str();
}

inline void writeAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace scratch
