// The threaded loop against the plain switch on the benchmark programs (NAME.vma), so that the
// threaded twin shows what it pays for: vm_dispatch_bench (Google Benchmark).
#include "vm/machine.h"
#include "vm/textasm.h"
#include "vm/verify.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

vm::Program load(const std::string& name, long n) {
    std::ifstream in(std::string(HV_BENCH_DIR) + "/" + name + ".vma");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // $N is a prefix of $N1, so $N1 has to go first: with n = 30 it becomes 31, whereas replacing
    // $N first would turn it into 301. Each search starts again from the beginning and ends
    // because the digits put in never contain a key.
    for (const auto& [key, value] : {std::pair<std::string, long>{"$N1", n + 1}, {"$N", n}})
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), std::to_string(value));
    return vm::assembleText(text);
}

void run(benchmark::State& state, const char* name, long n, bool fast) {
    vm::Program program = load(name, n);
    vm::Verified verified = vm::verifyProgram(program);
    std::FILE* sink = std::fopen("/dev/null", "w");
    // Loading, assembly and verification are done once, outside the timed loop; a new Machine is
    // built in each iteration, so its construction counts in the time along with the run.
    for (auto _ : state) {
        vm::RunOptions options;
        options.fastDispatch = fast;
        options.output = sink;
        vm::Machine machine(program, verified, options);
        benchmark::DoNotOptimize(machine.run());
    }
    std::fclose(sink);
}

}  // namespace

// The two lines of a pair differ only in the last argument, fastDispatch, so their times compare
// the loops on the same program at the same size.
BENCHMARK_CAPTURE(run, sieve_plain, "sieve", 30, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, sieve_threaded, "sieve", 30, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, calls_plain, "calls", 25, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, calls_threaded, "calls", 25, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, array_plain, "array", 2000, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, array_threaded, "array", 2000, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, monitor_plain, "monitor", 100000, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, monitor_threaded, "monitor", 100000, true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
