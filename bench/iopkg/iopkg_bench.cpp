// Read and write throughput of the I/O package, in bytes per second, over generated files:
//   getLine and getChar over an 8 MB text file of short lines (LF and CR LF line ends) and as
//   binary; putString of single lines and of 8 KB pieces, putChar, putWord, to the null device
//   and to a file. Run: iopkg_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "iopkg/iopkg.h"

namespace {

namespace fs = std::filesystem;
using iopkg::Kind;
using iopkg::Mode;

// Builds its input text in a scratch directory, registers read and write benchmarks over it, and
// runs them. An Inputs object in main owns the files and the strings to be written; the registered
// lambdas keep references to main's strings, so the run has to finish before main returns. Opening
// and closing the file falls inside the timed loop of the readers and of writeAll alike. Rates
// come from the file's size when reading and from inputSize when writing, not from what the
// package reports.
constexpr std::size_t inputSize = 8 * 1024 * 1024;

// Lines of 0 to 79 characters, one code-like "#nn" in some, like the passes' inputs.
std::string lines(bool crlf) {
    // The fixed seed gives the same text on every run, so rates can be compared between runs. The
    // text ends with the line that reaches inputSize and may run a little past it.
    std::string text;
    std::uint32_t state = 12345;
    while (text.size() < inputSize) {
        state = state * 1103515245u + 12345u;
        // The low eight bits, the least random of such a generator, are dropped. The first state
        // is 3554416254, which shifted gives 13884438, and modulo 80 a line of 38 characters.
        const std::size_t length = (state >> 8) % 80;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(i % 7 == 6 ? ' ' : 'a' + (i + state) % 26);
        // Lengths divisible by 5 stop at 75, so even with these three characters a line stays
        // within 79. An empty line also gets them, as 0 % 5 is 0.
        if (length % 5 == 0) text += "#42";
        text += crlf ? "\r\n" : "\n";
    }
    return text;
}

class Inputs {
public:
    Inputs() {
        std::string pattern = (fs::temp_directory_path() / "hvbench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real directory name only after
        // this call.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        // Must come before the write calls, which build their file names from dir_.
        dir_ = pattern;
        write("lf.txt", lines(false));
        write("crlf.txt", lines(true));
        // 64 bytes with the line end, which divides inputSize exactly, as the 8192 bytes of piece_
        // do.
        line_ = std::string(63, 'w') + "\n";
        piece_ = lines(false).substr(0, 8192);
    }
    ~Inputs() {
        std::error_code ignored;
        // The error_code overload reports failure without a filesystem exception, which must not
        // leave a destructor.
        fs::remove_all(dir_, ignored);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    const std::string& line() const { return line_; }
    const std::string& piece() const { return piece_; }

private:
    void write(const char* name, const std::string& text) {
        FILE* f = std::fopen(path(name).c_str(), "wb");
        // A short file would distort the figures without notice, so the program ends at once.
        if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size())
            std::abort();
        std::fclose(f);
    }
    fs::path dir_;
    std::string line_;
    std::string piece_;
};

// Reads the whole file once per iteration; bytes counted are those of the file.
void readLines(benchmark::State& state, const std::string& name, Kind kind) {
    iopkg::IoPackage io;
    const auto size = static_cast<std::int64_t>(fs::file_size(name));
    for (auto _ : state) {
        const int file = io.openNamed(name, Mode::read, kind);
        char buffer[iopkg::maxLineLength + 1];
        // The loop below ends at the first zero from getLine, so an empty line has to count as
        // nonzero for the pass to reach the end of the file.
        std::size_t total = 0;
        while (std::size_t n = io.getLine(file, buffer)) total += n;
        benchmark::DoNotOptimize(total);
        io.close(file);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void readChars(benchmark::State& state, const std::string& name, Kind kind) {
    iopkg::IoPackage io;
    const auto size = static_cast<std::int64_t>(fs::file_size(name));
    for (auto _ : state) {
        const int file = io.openNamed(name, Mode::read, kind);
        // The sum only gives the characters a use; unsigned arithmetic may wrap without harm. The
        // loop asks endOfFile before every getChar, so the rate covers both calls.
        unsigned sum = 0;
        while (!io.endOfFile(file)) sum += static_cast<unsigned>(io.getChar(file));
        benchmark::DoNotOptimize(sum);
        io.close(file);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// Writes inputSize bytes per iteration through `put`; bytes counted are those handed in.
template <typename Put>
void writeAll(benchmark::State& state, const std::string& name, Kind kind, std::size_t step,
              Put put) {
    iopkg::IoPackage io;
    for (auto _ : state) {
        const int file = io.openNamed(name, Mode::write, kind);
        // One call of put must write step bytes, and step must divide inputSize, or the rate would
        // be wrong: 64 gives 131072 calls, 8192 gives 1024.
        for (std::size_t done = 0; done < inputSize; done += step) put(io, file);
        io.close(file);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(inputSize));
}

}  // namespace

int main(int argc, char** argv) {
    // Declared first and so destroyed last: the directory, with the file "out" in it, goes only
    // after the benchmarks have run.
    const Inputs inputs;
    const std::string lf = inputs.path("lf.txt"), crlf = inputs.path("crlf.txt"),
                      out = inputs.path("out");
    const std::string& line = inputs.line();
    const std::string& piece = inputs.piece();

    using Reader = void (*)(benchmark::State&, const std::string&, Kind);
    const struct {
        const char* name;
        Reader read;
        const std::string& file;
        Kind kind;
    } reads[] = {
        {"getLine/text/LF", readLines, lf, Kind::text},
        {"getLine/text/CRLF", readLines, crlf, Kind::text},
        {"getLine/binary", readLines, lf, Kind::binary},
        {"getChar/text/LF", readChars, lf, Kind::text},
        {"getChar/text/CRLF", readChars, crlf, Kind::text},
        {"getChar/binary", readChars, lf, Kind::binary},
    };
    // The file capture refers to lf or crlf itself, not to a copy of the name.
    for (const auto& r : reads)
        benchmark::RegisterBenchmark(r.name, [read = r.read, &file = r.file, kind = r.kind](
                                                 benchmark::State& s) { read(s, file, kind); });
    const struct {
        const char* name;
        Kind kind;
        const std::string& text;
    } puts[] = {
        {"putString/text/line/", Kind::text, line},
        {"putString/text/8K/", Kind::text, piece},
        {"putString/binary/8K/", Kind::binary, piece},
    };
    // The pairs live only as long as this loop, so the lambda below copies target, while text may
    // stay a reference into inputs.
    for (const auto& [target, label] :
         {std::pair{std::string("nul"), "nul"}, std::pair{out, "file"}}) {
        for (const auto& p : puts) {
            benchmark::RegisterBenchmark(
                (p.name + std::string(label)).c_str(),
                [to = target, kind = p.kind, &text = p.text](benchmark::State& s) {
                    writeAll(s, to, kind, text.size(),
                             [&](iopkg::IoPackage& io, int f) { io.putString(f, text); });
                });
        }
    }
    benchmark::RegisterBenchmark("putChar/text/nul", [&](benchmark::State& s) {
        // The step is line.size() because one call of this lambda puts the whole line, 64
        // characters.
        writeAll(s, "nul", Kind::text, line.size(), [&](iopkg::IoPackage& io, int f) {
            for (char c : line) io.putChar(f, c);
        });
    });
    benchmark::RegisterBenchmark("putWord/binary/nul", [&](benchmark::State& s) {
        writeAll(s, "nul", Kind::binary, 2,
                 [](iopkg::IoPackage& io, int f) { io.putWord(f, 0x1234); });
    });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
