/*
 * Measures whole engine frames of a loaded farm in two situations: a crowded field left to run,
 * and one frame that handles a swipe over a hundred cells. Farm brings the game up in its
 * constructor and takes it down in its destructor. Game objects are reached through static In
 * pointers, so a benchmark may use them only while its Farm lives, and two Farms must not overlap.
 * Besides time, both report the preference commits the frames caused, so extra saving shows up as
 * a count.
 */
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Lvl.h"
#include "farm/GameData.h"
#include "farm/Plant.h"
#include "farm/SetupWorld.h"
#include "feedback/AnimationCoinUp.h"
#include "panels/UIManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

namespace {

using namespace quillow;

// World 0 with five workers, loaded and past its first frame.
struct Farm {
    // The order matters: statics left by an earlier run are cleared first, and the preferences are
    // written before LoadScene so that the farm starts from them. The log level keeps info
    // messages out of the timings.
    Farm() {
        spdlog::set_level(spdlog::level::warn);
        ResetGameStatics();
        RegisterWorldScenes(host.engine(), QUILLOW_SOURCE_DATA_DIR);
        host.prefs().SetString("0Coins", "0");
        host.prefs().SetString("0SaveUpdates", "0PROFIT=0,0WORKER=4,0FIELD=0,");
        host.engine().LoadScene("Factory0");
        host.Frame();
    }
    // The scene is unloaded while the host still exists, since members are destroyed after this
    // body, and the statics are reset last.
    ~Farm() {
        host.engine().UnloadScene();
        ResetGameStatics();
    }
    GameObject& Cell(int i) { return *GameData::In->rootCells->GetChild(i); }
    HeadlessHost host;
};

void BM_FullFarmFrame(benchmark::State& state) {
    Farm farm;
    // 50 labels that keep rising for the whole run; the workers' own labels come and go.
    for (int i = 0; i < 50; ++i) {
        GameObject& cell = farm.Cell(i * 2);
        GameObject* label = farm.host.engine().Instantiate(*GameManager::In->AnimationPrefabCoinUp,
                                                           &cell, cell.position());
        // Set on the copy's own component, so labels the workers raise keep the template's speed.
        label->GetComponent<AnimationCoinUp>()->boxSpeedMove = 1e-4f;
    }
    // Read after the setup, so only commits made by the measured frames are counted.
    const int64_t commitsBefore = farm.host.prefs().CommitCount();
    int64_t frames = 0;
    for (auto _ : state) {
        farm.host.engine().Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["workers"] = static_cast<double>(GameManager::In->SetupWorld->Workers.size());
    state.counters["components"] = static_cast<double>(farm.host.engine().liveComponents());
    state.counters["commits/frame"] =
        static_cast<double>(farm.host.prefs().CommitCount() - commitsBefore) /
        static_cast<double>(frames);
}
BENCHMARK(BM_FullFarmFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly();

void BM_SwipeCollects100RipeCellsInOneFrame(benchmark::State& state) {
    Farm farm;
    Input& input = farm.host.engine().input();
    // A path that enters every cell once: along each row, turning back on the next.
    std::vector<Vec2> path;
    for (int row = 0; row < 10; ++row) {
        for (int k = 0; k < 10; ++k) {
            // Row 0 runs through cells 0 to 9 and row 1 through 19 down to 10, so consecutive
            // points are neighbouring cells.
            const int column = row % 2 == 0 ? k : 9 - k;
            path.push_back(farm.Cell(row * 10 + column).position());
        }
    }
    int64_t collected = 0;
    int64_t commits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < GameData::kCellCount; ++i) {
            GameObject& cell = farm.Cell(i);
            // Stage 3 makes the cell collectable again; the check after the frame takes any stage
            // above 0 as not collected.
            cell.GetComponent<Plant>()->CurrentStageGrowth = 3;
            for (const auto& child : cell.children()) {
                if (child->GetComponent<AnimationCoinUp>() != nullptr) {
                    // Labels of earlier swipes would otherwise add to the work of later ones.
                    farm.host.engine().Destroy(child.get());
                }
            }
        }
        // Each swipe starts from an empty bar over an open farm: a level-up panel would cover the
        // field, and bar animations of earlier swipes would pile up.
        for (GameObject* panel : UIManager::In->panels) {
            panel->SetActive(false);
        }
        Lvl::In->StopAllRoutines();
        Lvl::In->CurrentExp = 0.0;
        Lvl::In->barExp->fillAmount = 0.0f;
        const double before = GameManager::In->coins;
        const int64_t commitsBefore = farm.host.prefs().CommitCount();
        // The whole gesture, one press, 100 moves and one release, is queued ahead of the timed
        // frame, so that single frame handles all of it.
        input.QueuePointerDown(path.front());
        input.QueuePointerMove(path.front() + Vec2{20.0f, 0.0f});
        for (size_t i = 1; i < path.size(); ++i) {
            input.QueuePointerMove(path[i]);
        }
        input.QueuePointerUp(path.back());
        state.ResumeTiming();

        farm.host.engine().Frame(1.0f / 60.0f);

        state.PauseTiming();
        collected += GameManager::In->coins > before ? 1 : 0;
        commits += farm.host.prefs().CommitCount() - commitsBefore;
        int ripe = 0;
        for (int i = 0; i < GameData::kCellCount; ++i) {
            ripe += farm.Cell(i).GetComponent<Plant>()->CurrentStageGrowth > 0 ? 1 : 0;
        }
        if (ripe != 0) {
            state.SkipWithError("the swipe left ripe cells");
            // SkipWithError only records the failure; leaving a range-for loop early takes the
            // break.
            break;
        }
        state.ResumeTiming();
    }
    state.counters["commits/swipe"] =
        static_cast<double>(commits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SwipeCollects100RipeCellsInOneFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
