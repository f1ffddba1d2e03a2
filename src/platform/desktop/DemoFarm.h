#pragma once

#include <string>

namespace quillow {

class Engine;
class Scene;

// A small stand-in farm built only from the host engine's own UI model: the top bar, a 10 x 10
// field whose crops grow and are picked by taps and swipes, walking workers, coin labels, a
// booster button with its ring and the upgrade panel. The desktop tests and benchmarks draw and
// play it; it also shows what the renderer makes of each kind of UI data.
struct DemoFarmOptions {
    int workers = 5;
    // Coin labels that stay over the field (the benchmark's load); picked crops add rising ones.
    int standingCoinLabels = 0;
    // Shows a panel over a dimmed screen.
    bool panel = false;
};

void BuildDemoFarm(Scene& scene, const DemoFarmOptions& options);
void RegisterDemoFarm(Engine& engine, const std::string& sceneName, const DemoFarmOptions& options);
// Crops picked by the player (not by workers) since the demo farm was last built.
int DemoFarmPicked();

}  // namespace quillow
