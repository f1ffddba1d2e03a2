#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "core/GameManager.h"
#include "farm/SetupWorld.h"
#include "platform/Engine.h"
#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

namespace {

using namespace quillow;

// One hour of play at 60 frames a second, headless, in world 0 with five workers and every cell
// of the field growing the better crop: what a designer's long script or a simulated hour costs.
void BM_HeadlessHourOfPlay(benchmark::State& state) {
    constexpr int kFrames = 60 * 60 * 60;
    spdlog::set_level(spdlog::level::warn);
    for (auto _ : state) {
        state.PauseTiming();
        {
            ResetGameStatics();
            HeadlessHost host;
            RegisterWorldScenes(host.engine(), QUILLOW_SOURCE_DATA_DIR);
            host.prefs().SetString("0Coins", "0");
            host.prefs().SetString("0SaveUpdates", "0PROFIT=0,0WORKER=4,0FIELD=25,");
            host.engine().LoadScene("Factory0");
            host.Frame();
            state.counters["workers"] =
                static_cast<double>(GameManager::In->SetupWorld->Workers.size());
            state.ResumeTiming();
            for (int i = 0; i < kFrames; ++i) {
                host.engine().Frame(1.0f / 60.0f);
            }
            state.PauseTiming();
            host.engine().UnloadScene();
        }
        ResetGameStatics();
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] = benchmark::Counter(
        static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessHourOfPlay)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
