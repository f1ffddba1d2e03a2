#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "app/GameBinding.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Letterbox.h"
#include "platform/Scene.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

// One frame of world N's farm (the argument) drawn with the software renderer at 540 x 960: the
// same farm in each season, with five workers, eight cells of the better crop and the season's
// weather in the air, so the worlds' looks can be compared. The drawing alone (the game's own step
// is not in the figure); the clock moves on between frames, so the animators and walk frames
// change as in play.
void BM_DrawWorldFarm(benchmark::State& state) {
    const int world = static_cast<int>(state.range(0));
    const std::string w = std::to_string(world);
    HeadlessHost host;
    const GameBinding game = QuillowGame(GameDataDir());
    host.prefs().SetString(w + "SaveUpdates", w + "PROFIT=3," + w + "WORKER=4," + w + "FIELD=2,");
    host.prefs().SetString(w + "Coins", "12480");
    host.prefs().SetInt(w + "Lvl", 7);
    if (game.resetStatics) {
        game.resetStatics();
    }
    game.registerScenes(host.engine());
    host.engine().LoadScene("Factory" + w);
    host.RunSeconds(8.0);
    for (const char* panel : {"PanelOfflineEarnings", "TutorialWelcome"}) {
        if (GameObject* o = host.engine().scene()->Find(panel)) {
            o->SetActive(false);
        }
    }
    host.Frame();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        SceneRenderer drawer(renderer, GameDataDir());
        const Letterbox box = Letterbox::Fit(540.0f, 960.0f);
        double now = host.engine().time().unscaledTime;
        for (int i = 0; i < 4; ++i) {  // warm the caches
            now += 1.0 / 60.0;
            drawer.Draw(*host.engine().scene(), now, box);
        }
        SDL_RenderFlush(renderer);
        for (auto _ : state) {
            now += 1.0 / 60.0;
            drawer.Draw(*host.engine().scene(), now, box);
            SDL_RenderFlush(renderer);
        }
        state.counters["draw_calls"] = drawer.drawCalls();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    if (game.resetStatics) {
        game.resetStatics();
    }
}
BENCHMARK(BM_DrawWorldFarm)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quillow

BENCHMARK_MAIN();
