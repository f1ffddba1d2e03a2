#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "BenchScenes.h"
#include "app/GameBinding.h"
#include "platform/Engine.h"
#include "platform/Letterbox.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/desktop/CameraEffects.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/headless/HeadlessHost.h"

// The frame budget: the busiest ordinary frame and the frenzy frame, drawn as the window draws
// them (through the camera effects, with the software renderer, onto a surface in the format of
// the window's own framebuffer) at the window's size and at the canvas's full size.
// QUILLOW_BENCH_SAVE=DIR writes the last frame of each as a PNG there, to look at.

namespace quillow {
namespace {

// World 0 with five workers, eight cells of the better crop, crops grown for a while and the
// booster on offer (its rays spin); twenty coin labels over the field, as a fast swipe leaves them.
void LoadBusyFarm(HeadlessHost& host, const GameBinding& game) {
    host.prefs().SetString("0SaveUpdates", "0PROFIT=3,0WORKER=4,0FIELD=2,");
    host.prefs().SetString("0Coins", "12480");
    host.prefs().SetInt("0Lvl", 7);
    if (game.resetStatics) {
        game.resetStatics();
    }
    game.registerScenes(host.engine());
    host.engine().LoadScene(game.firstScene);
    host.RunSeconds(8.0);
    Scene& scene = *host.engine().scene();
    if (GameObject* panel = scene.Find("PanelOfflineEarnings")) {
        panel->SetActive(false);
    }
    AddCoinLabels(host);
}

// The glow and softening that follow each HURRY! tap, left on for the whole measurement.
void StartFrenzy(Scene& scene) {
    Camera* camera = scene.FindObjectOfType<Camera>();
    if (camera == nullptr) {
        return;
    }
    if (auto* bloom = camera->gameObject->GetComponent<BloomOptimized>()) {
        bloom->SetEnabled(true);
    }
    if (auto* blur = camera->gameObject->GetComponent<BlurOptimized>()) {
        blur->SetEnabled(true);
    }
}

void DrawFrames(benchmark::State& state, bool frenzy, const char* name) {
    const int width = static_cast<int>(state.range(0));
    const int height = width * 16 / 9;
    HeadlessHost host;
    const GameBinding game = QuillowGame(GameDataDir());
    LoadBusyFarm(host, game);
    if (frenzy) {
        StartFrenzy(*host.engine().scene());
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        SceneRenderer drawer(renderer, GameDataDir());
        CameraEffects effects(renderer);
        const Letterbox box = Letterbox::Fit(static_cast<float>(width), static_cast<float>(height));
        double now = host.engine().time().unscaledTime;
        effects.Draw(drawer, *host.engine().scene(), now, box);  // warm the caches
        SDL_RenderFlush(renderer);
        for (auto _ : state) {
            now += 1.0 / 60.0;
            effects.Draw(drawer, *host.engine().scene(), now, box);
            SDL_RenderFlush(renderer);
        }
        state.counters["effects"] = effects.lastDrawHadEffects() ? 1.0 : 0.0;
        state.counters["draw_calls"] = drawer.drawCalls();
    }
    if (const char* dir = std::getenv("QUILLOW_BENCH_SAVE")) {
        const std::string file =
            std::string(dir) + "/" + name + "_" + std::to_string(width) + ".png";
        IMG_SavePNG(surface, file.c_str());
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

void BM_DrawBusiestFrame(benchmark::State& state) {
    DrawFrames(state, false, "busiest");
}
BENCHMARK(BM_DrawBusiestFrame)
    ->Arg(540)
    ->Arg(1080)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_DrawFrenzyFrame(benchmark::State& state) {
    DrawFrames(state, true, "frenzy");
}
BENCHMARK(BM_DrawFrenzyFrame)
    ->Arg(540)
    ->Arg(1080)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quillow

BENCHMARK_MAIN();
