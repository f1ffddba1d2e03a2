#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "BenchScenes.h"
#include "app/GameBinding.h"
#include "platform/Engine.h"
#include "platform/Letterbox.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/headless/HeadlessHost.h"

// Counts heap allocations, so the benchmark can report how many one drawn frame makes.
// GCC cannot see that these replacements pair malloc with free on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<int64_t> gAllocations{0};
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace quillow {
namespace {

namespace fs = std::filesystem;

// World 0 with five workers, eight cells of the better crop and crops grown for a while.
void LoadFullFarm(HeadlessHost& host, const GameBinding& game) {
    host.prefs().SetString("0SaveUpdates", "0PROFIT=3,0WORKER=4,0FIELD=2,");
    host.prefs().SetString("0Coins", "12480");
    host.prefs().SetInt("0Lvl", 7);
    if (game.resetStatics) {
        game.resetStatics();
    }
    game.registerScenes(host.engine());
    host.engine().LoadScene(game.firstScene);
    host.RunSeconds(8.0);
    // The saved game brings up the welcome-back panel; the farm behind it is what is measured.
    if (GameObject* panel = host.engine().scene()->Find("PanelOfflineEarnings")) {
        panel->SetActive(false);
    }
}

// One frame of the full farm drawn with the software renderer at 540 x 960 (the drawing alone:
// the game's own step is not in the figure). The clock moves on between frames, so the
// animators, particles and walk frames change as in play.
void BM_DrawFullFarm(benchmark::State& state) {
    HeadlessHost host;
    const GameBinding game = QuillowGame(GameDataDir());
    LoadFullFarm(host, game);
    AddCoinLabels(host);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        SceneRenderer drawer(renderer, GameDataDir());
        const Letterbox box = Letterbox::Fit(540.0f, 960.0f);
        double now = host.engine().time().unscaledTime;
        drawer.Draw(*host.engine().scene(), now, box);  // warm the caches
        SDL_RenderFlush(renderer);
        int64_t frames = 0;
        const int64_t allocationsBefore = gAllocations.load();
        for (auto _ : state) {
            now += 1.0 / 60.0;
            drawer.Draw(*host.engine().scene(), now, box);
            SDL_RenderFlush(renderer);
            ++frames;
        }
        state.counters["allocs_per_frame"] =
            static_cast<double>(gAllocations.load() - allocationsBefore) /
            static_cast<double>(std::max<int64_t>(frames, 1));
        state.counters["draw_calls"] = drawer.drawCalls();
        state.counters["rasterisations"] = static_cast<double>(drawer.sprites().rasterisations());
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_DrawFullFarm)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One frame of the full farm, the game's step and the drawing, as the window plays it.
void BM_PlayFrameInWindow(benchmark::State& state) {
    DesktopGameOptions options;
    const fs::path data =
        fs::temp_directory_path() / ("quillow-bench-" + std::to_string(::getpid()));
    options.dataDir = data;
    options.seed = 1;
    {
        DesktopHost host(options);
        if (auto error = host.Open()) {
            state.SkipWithError(error->c_str());
            return;
        }
        const GameBinding game = QuillowGame(GameDataDir());
        host.platform().prefs->SetString("0SaveUpdates", "0PROFIT=3,0WORKER=4,0FIELD=2,");
        host.platform().prefs->SetString("0Coins", "12480");
        game.resetStatics();
        game.registerScenes(host.engine());
        host.engine().LoadScene(game.firstScene);
        for (int i = 0; i < 480; ++i) {
            host.Step(1.0f / 60.0f);
        }
        for (auto _ : state) {
            host.PumpEvents();
            host.Step(1.0f / 60.0f);
            host.Draw();
        }
    }
    fs::remove_all(data);
}
BENCHMARK(BM_PlayFrameInWindow)->Unit(benchmark::kMillisecond)->Iterations(600);

// A desktop game on `data` that has drawn its first frame; null (the benchmark skipped) when the
// window cannot be had.
std::unique_ptr<DesktopHost> OpenToFirstFrame(const fs::path& data, benchmark::State& state) {
    DesktopGameOptions options;
    options.dataDir = data;
    auto host = std::make_unique<DesktopHost>(options);
    if (auto error = host->Open()) {
        state.SkipWithError(error->c_str());
        return nullptr;
    }
    const GameBinding game = QuillowGame(GameDataDir());
    game.resetStatics();
    game.registerScenes(host->engine());
    host->engine().LoadScene(game.firstScene);
    host->PumpEvents();
    host->Step(1.0f / 60.0f);
    host->Draw();
    return host;
}

// From nothing to the first frame presented in the window: SDL, the window and its renderer,
// the store, the audio, the scenes' build, one game frame and its drawing (the sounds are still
// being synthesised on their own thread then).
void BM_StartToFirstFrame(benchmark::State& state) {
    const fs::path data =
        fs::temp_directory_path() / ("quillow-bench-start-" + std::to_string(::getpid()));
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        auto host = OpenToFirstFrame(data, state);
        if (!host) {
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        host.reset();
        fs::remove_all(data);
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Closing the game right after its first frame, when the sound is still being made: what a
// player waits for between closing the window and its going away.
void BM_QuitAfterFirstFrame(benchmark::State& state) {
    const fs::path data =
        fs::temp_directory_path() / ("quillow-bench-quit-" + std::to_string(::getpid()));
    for (auto _ : state) {
        auto host = OpenToFirstFrame(data, state);
        if (!host) {
            return;
        }
        const auto begin = std::chrono::steady_clock::now();
        host.reset();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        fs::remove_all(data);
    }
}
BENCHMARK(BM_QuitAfterFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace quillow

BENCHMARK_MAIN();
