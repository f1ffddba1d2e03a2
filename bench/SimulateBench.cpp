#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "app/GameBinding.h"
#include "sim/Simulator.h"

namespace {

using namespace quillow;

// `quillow simulate --minutes 60 --strategy greedy --fps 30`: one hour of game time, played by
// the greedy strategy through input, with the ledger and the table a second. The target is at
// most 2 s an hour.
void BM_SimulateGreedyHour(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    const GameBinding game = QuillowGame(QUILLOW_SOURCE_DATA_DIR);
    SimOptions options;
    options.strategy = "greedy";
    options.minutes = 60.0;
    options.fps = 30;
    size_t rows = 0;
    for (auto _ : state) {
        const SimResult result = Simulate(game, options);
        rows = result.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SimulateGreedyHour)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
