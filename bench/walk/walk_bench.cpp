// The table machine's cost per instruction, on programs that do next to nothing else: a loop of
// semantic operations (one dispatch each), and a loop of one input choice among four items
// (a choice, the accept cell of the alternative, one operation: three dispatches per item), with
// the items in a fixed cycle (well predicted) or in random order (not). A host operation only
// counts. A pass makes a dozen or so dispatches per token (lexgram: the scanner about 7.6, the
// parser about 5.3); these figures say what they cost where little else runs beside them.
//   walk_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/walk/chooseTable.h"
#include "bench/walk/stepsTable.h"
#include "walk/machine.h"

namespace {

constexpr std::uint64_t runLength = 1 << 20;  // operations per run()

struct TickHost {
    static constexpr std::size_t stackCapacity = 4;
    static constexpr bool recovers = false;

    const std::vector<walk::Word>* items = nullptr;  // a power of two of them
    std::size_t pos = 0;
    std::uint64_t ticks = 0;

    walk::Word current() const { return (*items)[pos & (items->size() - 1)]; }
    void accept() { ++pos; }
    walk::Flow emit(walk::Word) { return walk::Flow::Go; }
    walk::Flow report(walk::Word) { return walk::Flow::Go; }
    walk::Flow semantic(walk::Word, walk::Registers&) {
        return ++ticks % runLength == 0 ? walk::Flow::Suspend : walk::Flow::Go;
    }
    walk::Flow overflow() { return walk::Flow::Stop; }
    walk::Flow marker(walk::Word, std::size_t) { return walk::Flow::Go; }
};

void run(benchmark::State& state, const walk::Program& program, std::vector<walk::Word> items,
         double dispatchesPerOperation) {
    TickHost host;
    host.items = &items;
    walk::Machine<TickHost> machine(program, host);
    for (auto _ : state) {
        if (machine.run() != walk::Outcome::Suspended) state.SkipWithError("the program ended");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * runLength));
    state.counters["ns_per_dispatch"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * runLength * dispatchesPerOperation,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<walk::Word> cycle() { return {0, 1, 2, 3}; }
std::vector<walk::Word> shuffled() {
    std::vector<walk::Word> v(1 << 16);
    std::mt19937 random(12345);
    for (auto& w : v) w = static_cast<walk::Word>(random() % 4);
    return v;
}

void BM_Steps(benchmark::State& state) { run(state, walkbench::steps::stepsTable, cycle(), 1); }
void BM_ChooseCycle(benchmark::State& state) {
    run(state, walkbench::choose::chooseTable, cycle(), 3);
}
void BM_ChooseRandom(benchmark::State& state) {
    run(state, walkbench::choose::chooseTable, shuffled(), 3);
}

}  // namespace

BENCHMARK(BM_Steps);
BENCHMARK(BM_ChooseCycle);
BENCHMARK(BM_ChooseRandom);
BENCHMARK_MAIN();
