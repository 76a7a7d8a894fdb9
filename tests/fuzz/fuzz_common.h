// Shared helpers of the fuzz targets: a private scratch directory the process works in, and
// writing a fuzz input to a file there.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz {

// Creates a scratch directory under TMPDIR (or /tmp), makes it the current directory and sends
// standard output to the null device, so that the programs' output does not flood the fuzzer's.
// Gives the directory's path with a trailing "/".
inline std::string enterScratchDirectory(const char* tag) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + tag + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) std::abort();
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) std::abort();
    close(null);
    return pattern + "/";
}

inline void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// An input in two parts, cut at the first "\x00\x01\x02" mark: [0, firstEnd) and
// [secondStart, size). Without a mark the first part is empty and the second is everything.
struct Split {
    std::size_t firstEnd = 0;
    std::size_t secondStart = 0;
};

inline Split splitAtMark(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t mark[] = {0, 1, 2};
    for (std::size_t i = 0; i + sizeof mark <= size; ++i)
        if (std::memcmp(data + i, mark, sizeof mark) == 0) return {i, i + sizeof mark};
    return {};
}

}  // namespace fuzz
