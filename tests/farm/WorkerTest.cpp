/*
 * Loads the farm world and checks how its workers are spawned, counted, layered and moved. Stored
 * progress goes into the preferences before Load or Restart, since the scene takes its worker
 * level from there. Tests that place workers by hand first disable their Worker component, so that
 * walking cannot disturb the positions.
 */
#include <gtest/gtest.h>

#include "core/Income.h"
#include "farm/SetupWorld.h"
#include "farm/Worker.h"
#include "helpers/WorldFixture.h"
#include "services/StatisticsManager.h"

namespace quillow {
namespace {

class WorkerTest : public WorldFixture {
  protected:
    // A spawned worker carries the name of its template, so this list shows which template each
    // one came from, in spawn order.
    std::vector<std::string> TemplateNames() {
        std::vector<std::string> names;
        for (GameObject* worker : GameManager::In->SetupWorld->Workers) {
            names.push_back(worker->name);
        }
        return names;
    }
};

// Level n gives n + 1 workers, and worker i uses template i % 2, so level 4 gives these five.
const std::vector<std::string> kAlternating = {"Worker0", "Worker1", "Worker0", "Worker1",
                                               "Worker0"};

TEST_F(WorkerTest, AStoredWorkerLevelRespawnsWorkersWithAlternatingTemplates) {
    Load(0);
    EXPECT_EQ(TemplateNames(), std::vector<std::string>{"Worker0"});
    host.prefs().SetString("0Coins", "10");
    host.prefs().SetString("0SaveUpdates", "0PROFIT=0,0WORKER=4,0FIELD=0,");
    Restart(0);
    EXPECT_EQ(TemplateNames(), kAlternating);
    for (GameObject* worker : GameManager::In->SetupWorld->Workers) {
        EXPECT_EQ(worker->position(), Find("WorkerSpawn").position());
        EXPECT_EQ(worker->parent(), &Find("Workers"));
    }
    // Spawned within the first 3 s of the scene: not counted.
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Workers"), 0.0);
}

TEST_F(WorkerTest, WorkersBoughtOneByOneAlternateTheSameWayAndCountAfterThreeSeconds) {
    Load(0);
    // Passes the first 3 s of the scene, during which new workers are not counted.
    host.RunSeconds(3.1);
    for (int i = 0; i < 4; ++i) {
        // Refilled before each tap so that the price cannot block a purchase.
        game().coins = 1e9;
        Income::In->OutputProcessing();
        host.Tap(Control("WORKER"));
    }
    EXPECT_EQ(TemplateNames(), kAlternating);
    // Four were bought; the worker present from the start does not count.
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Workers"), 4.0);
}

TEST_F(WorkerTest, LowerWorkersAreDrawnOverHigherOnesAndTiesKeepSpawnOrder) {
    host.prefs().SetString("0Coins", "10");
    host.prefs().SetString("0SaveUpdates", "0PROFIT=0,0WORKER=3,0FIELD=0,");
    Load(0);
    host.Frame();
    auto& workers = GameManager::In->SetupWorld->Workers;
    ASSERT_EQ(workers.size(), 4u);
    // The highest worker is drawn first, so the expected order is 300, 100, and then the two at
    // -50 in spawn order, 1 before 3.
    const float heights[] = {100.0f, -50.0f, 300.0f, -50.0f};
    for (size_t i = 0; i < workers.size(); ++i) {
        workers[i]->GetComponent<Worker>()->SetEnabled(false);
        workers[i]->SetPosition({static_cast<float>(i) * 10.0f, heights[i]});
    }
    host.Frame();
    EXPECT_EQ(workers[2]->GetSiblingIndex(), 0);
    EXPECT_EQ(workers[0]->GetSiblingIndex(), 1);
    EXPECT_EQ(workers[1]->GetSiblingIndex(), 2);
    EXPECT_EQ(workers[3]->GetSiblingIndex(), 3);
}

TEST_F(WorkerTest, AWorkerWalksToItsCellRestsASecondAndWalksOn) {
    Load(0);
    host.Frame();
    Worker* worker = GameManager::In->SetupWorld->Workers.at(0)->GetComponent<Worker>();
    const Vec2 target = worker->Point;
    EXPECT_TRUE(worker->otherPoint);
    int frames = 0;
    // The cap turns a worker that never arrives into a failed check instead of an endless loop.
    while (worker->otherPoint && frames < 2000) {
        host.Frame();
        ++frames;
    }
    ASSERT_FALSE(worker->otherPoint) << "never arrived";
    EXPECT_EQ(worker->gameObject->position(), target);
    EXPECT_EQ(worker->animationWorker->GetFloat("X"), 0.0f);
    EXPECT_EQ(worker->animationWorker->GetFloat("Y"), 0.0f);
    // Each frame steps at most dt x Speed + SpeedBoost.
    const float step = (1.0f / 60.0f) * worker->Speed + game().SpeedBoost;
    const float distance = Distance(Find("WorkerSpawn").position(), target);
    // The first frame already took one step.
    const float steps = static_cast<float>(frames + 1);
    // Together these two checks pin the arrival frame: the steps taken cover the distance, and one
    // fewer would not. A detour or a pause on the way would break the second.
    EXPECT_GE(steps * step, distance - 0.01f);
    EXPECT_LT((steps - 1.0f) * step, distance);
    // The rest is bracketed: still standing after 0.98 s, walking again by 1.03 s.
    host.RunSeconds(0.98);
    EXPECT_FALSE(worker->otherPoint);
    host.RunSeconds(0.05);
    EXPECT_TRUE(worker->otherPoint);
}

}  // namespace
}  // namespace quillow
