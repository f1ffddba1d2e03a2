#include <benchmark/benchmark.h>

#include <string>

#include "app/Expectation.h"

namespace {

// A state shaped like a dump's top level, and an `expect` path of N dots that matches nothing:
// following it must take time in proportion to its length.
quillow::Json State() {
    quillow::Json state;
    for (int i = 0; i < 40; ++i) {
        state["section" + std::to_string(i)] = quillow::Json{{"value", i}, {"name", "x"}};
    }
    state["prefs"] = quillow::Json{{"0Coins", "12"}, {"a.b", 1}};
    return state;
}

void BM_ExpectPathOfManyDots(benchmark::State& state) {
    const quillow::Json dump = State();
    const std::string path = "prefs" + std::string(static_cast<size_t>(state.range(0)), '.');
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(quillow::FindStateValue(dump, nullptr, path, error));
        benchmark::DoNotOptimize(error.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExpectPathOfManyDots)
    ->RangeMultiplier(4)
    ->Range(1250, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
