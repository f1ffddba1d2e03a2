/*
 * Checks how crops grow and how they are collected by tap, swipe and worker in a loaded farm. The
 * fixture starts each test with the workers disabled and the cells replanted, so a test sets the
 * growth stages it needs, sends input or runs frames, and then reads the results. Those are the
 * balance, experience, sounds, haptics and the coin labels attached to the collecting object.
 * Expected payouts follow one formula, (profit + stage) × profit value × boost, with a boost of 2.
 */
#include <gtest/gtest.h>

#include "core/Income.h"
#include "farm/PlantButton.h"
#include "farm/SetupWorld.h"
#include "farm/Worker.h"
#include "feedback/AnimationCoinUp.h"
#include "helpers/WorldFixture.h"
#include "platform/Engine.h"

namespace quillow {
namespace {

class PlantTest : public WorldFixture {
  protected:
    void SetUp() override {
        Load(0);
        host.Frame();
        StopWorkers();
        // Only the crops a test ripens have anything to collect.
        for (int i = 0; i < GameData::kCellCount; ++i) {
            PlantAt(i).Replant();
        }
    }
    // Disables the Worker components but leaves their objects in the scene, so that no worker
    // collects a crop under test and one can be enabled again when needed.
    void StopWorkers() {
        for (GameObject* worker : GameManager::In->SetupWorld->Workers) {
            worker->GetComponent<Worker>()->SetEnabled(false);
        }
    }
    // The coin labels cloned under an object.
    std::vector<AnimationCoinUp*> LabelsUnder(GameObject& parent) {
        std::vector<AnimationCoinUp*> labels;
        for (const auto& child : parent.children()) {
            if (auto* label = child->GetComponent<AnimationCoinUp>()) {
                labels.push_back(label);
            }
        }
        return labels;
    }
    // The move is queued, so tests run a frame before checking what it did.
    void MoveTo(Vec2 at) { host.engine().input().QueuePointerMove(at); }
};

TEST_F(PlantTest, ATapOnACropAtStageTwoPaysProfitPlusStageTimesProfitValueTimesBoost) {
    // A round profit makes the sum easy to follow: (10 + 2) × 1 × 2 = 24.
    GameData::In->Plants[0].Profit = 10.0;
    PlantAt(5).CurrentStageGrowth = 2;
    host.Tap(Cell(5));
    EXPECT_EQ(game().coins, 24.0);
    EXPECT_EQ(TextOf("TextCoins"), "24");
    // The offline rate takes the payout before the boost, 10 + 2 = 12, while coins and experience
    // take the boosted 24.
    EXPECT_EQ(game().offlineEarningsOneSecond, 12.0);
    EXPECT_EQ(Lvl::In->CurrentExp, 24.0);
    EXPECT_EQ(PlantAt(5).CurrentStageGrowth, 0);
    EXPECT_EQ(PlantAt(5).imagePlant->sprite, "crop0_stage0");
    const auto labels = LabelsUnder(Cell(5));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->TextIncome->text, "+24");
    EXPECT_EQ(labels[0]->gameObject->position(), Cell(5).position());
    EXPECT_EQ(CountSound("Collect"), 1);
    EXPECT_EQ(host.haptics.played, (std::vector<HapticKind>{HapticKind::Light}));
    EXPECT_EQ(host.prefs().GetString("0Coins"), "24");
}

TEST_F(PlantTest, ATapAtStageZeroDoesNothing) {
    // Cell 7 is still at the stage zero that SetUp left it in.
    host.Tap(Cell(7));
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(CountSound("Collect"), 0);
    EXPECT_TRUE(LabelsUnder(Cell(7)).empty());
}

TEST_F(PlantTest, ASwipeBegunOnACellCollectsItAndEveryCellEnteredUntilLifted) {
    // Cells 0 to 2 lie on the swipe; cell 3 is riper and is crossed after the lift, so a swipe
    // that failed to end would show there.
    for (int i : {0, 1, 2, 3}) {
        PlantAt(i).CurrentStageGrowth = i == 3 ? 3 : 1;
    }
    host.PointerDown(Cell(0));
    // A small move that stays near the centre of the pressed cell, before the pointer goes on to
    // its neighbours.
    MoveTo(Cell(0).position() + Vec2{20.0f, 0.0f});
    MoveTo(Cell(1).position());
    MoveTo(Cell(2).position());
    host.PointerUp(Cell(2));
    host.Frame();
    EXPECT_FALSE(PlantButton::swipe);
    // After the lift, passing over a ripe cell collects nothing.
    MoveTo(Cell(3).position());
    host.Frame();
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(PlantAt(i).CurrentStageGrowth, 0) << i;
    }
    EXPECT_EQ(PlantAt(3).CurrentStageGrowth, 3);
    // Each crop pays (-0.85 + 1) × 1 × 2 = 0.3, so three pay 0.9. A cell collected twice would
    // also show in the sound and haptic counts below.
    EXPECT_DOUBLE_EQ(game().coins, 3 * (-0.85 + 1.0) * 1.0 * 2.0);
    EXPECT_EQ(CountSound("Collect"), 3);
    EXPECT_EQ(host.haptics.played.size(), 3u);
}

TEST_F(PlantTest, ASwipeBegunOffTheFieldCollectsNothing) {
    RipenAll();
    // The press lands away from the cells, so the moves that follow cross ripe crops without a
    // swipe having begun.
    host.engine().input().QueuePointerDown(Vec2{-480.0f, 600.0f});
    MoveTo(Cell(0).position());
    MoveTo(Cell(1).position());
    host.PointerUp(Cell(1));
    host.Frame();
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(PlantAt(0).CurrentStageGrowth, 3);
    EXPECT_EQ(CountSound("Collect"), 0);
}

TEST_F(PlantTest, AWorkerCollectsSilentlyAndItsLabelRidesOnIt) {
    GameObject& worker = *GameManager::In->SetupWorld->Workers.at(0);
    auto* behaviour = worker.GetComponent<Worker>();
    worker.SetPosition(Cell(55).position());
    // With its target equal to its position the worker has no distance to walk, and one frame is
    // enough to collect.
    behaviour->Point = Cell(55).position();
    behaviour->SetEnabled(true);
    PlantAt(55).CurrentStageGrowth = 3;
    host.Frame();
    EXPECT_EQ(PlantAt(55).CurrentStageGrowth, 0);
    EXPECT_DOUBLE_EQ(game().coins, (-0.85 + 3.0) * 2.0);
    // Again the unboosted amount, -0.85 + 3 = 2.15, against 4.3 in coins and experience.
    EXPECT_DOUBLE_EQ(game().offlineEarningsOneSecond, 2.15);
    EXPECT_DOUBLE_EQ(Lvl::In->CurrentExp, 4.3);
    EXPECT_EQ(CountSound("Collect"), 0);
    EXPECT_TRUE(host.haptics.played.empty());
    const auto labels = LabelsUnder(worker);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->TextIncome->text, "+4.3");
    // A tap hangs the label on the cell; a worker's collection must hang it on the worker instead.
    EXPECT_TRUE(LabelsUnder(Cell(55)).empty());
}

TEST_F(PlantTest, TheCoinLabelRisesShowsTheBoostAndIsGoneAfterItsLife) {
    PlantAt(0).CurrentStageGrowth = 1;
    host.Tap(Cell(0));
    ASSERT_EQ(LabelsUnder(Cell(0)).size(), 1u);
    AnimationCoinUp* label = LabelsUnder(Cell(0))[0];
    // Just past the 0.5 s rise, so the label has reached its full 50 units.
    host.RunSeconds(0.6);
    EXPECT_EQ(label->gameObject->localPosition, (Vec2{0.0f, 50.0f}));
    EXPECT_EQ(label->textValueCoinX3->text, "x2");
    // Rise 0.5 s, then 0.4 s, then removal 1.6 s after the fade began: 2.5 s in all.
    host.RunSeconds(2.0);
    // Looks the label up again through the cell, because the pointer taken above is no longer
    // valid once the label is removed.
    EXPECT_TRUE(LabelsUnder(Cell(0)).empty());
}

// One frame length and boost, with the frame counts at which stages 1, 2 and 3 are reached, each
// counted from planting rather than from the stage before.
struct GrowthCase {
    float frameSeconds;
    float growBoost;
    int framesToStage[3];
};

TEST_F(PlantTest, GrowthFollowsTheBoostAndDropsTheOvershootOfEachStage) {
    // The meadow's basic crop needs 5, 60 and 50 s; frame lengths here are exact in binary.
    const GrowthCase cases[] = {
        {0.25f, 1.0f, {20, 260, 460}},
        {0.25f, 2.0f, {10, 130, 230}},
        // At 4 s frames the overshoot of each advance is lost: ripe at frame 30 (120 s), where
        // growth carried over would ripen it at frame 29 (116 s).
        {4.0f, 1.0f, {2, 17, 30}},
        {4.0f, 2.0f, {1, 9, 16}},
    };
    // With 4 s frames and boost 1 the stages take 2, 15 and 13 frames (5, 60 and 50 s rounded up),
    // giving 2, 17 and 30. Boost 2 makes each frame count as 8 s: 1, 8 and 7 frames, giving 1, 9
    // and 16.
    for (const GrowthCase& c : cases) {
        host.SetFrameSeconds(c.frameSeconds);
        game().GrowBoost = c.growBoost;
        // Replanting returns the crop from the previous case's last stage to the start.
        PlantAt(9).Replant();
        int frame = 0;
        for (int stage = 1; stage <= 3; ++stage) {
            // The cap ends the loop if growth stalls, so the test fails on the count instead of
            // hanging.
            while (PlantAt(9).CurrentStageGrowth < stage && frame < 1000) {
                host.Frame();
                ++frame;
            }
            EXPECT_EQ(frame, c.framesToStage[stage - 1])
                << c.frameSeconds << " s frames, boost " << c.growBoost << ", stage " << stage;
        }
        EXPECT_EQ(PlantAt(9).imagePlant->sprite, "crop0_stage3");
        // Stage 3 is the last one: further frames must neither advance the crop nor reset it.
        host.Frames(10);
        EXPECT_EQ(PlantAt(9).CurrentStageGrowth, 3);
    }
}

}  // namespace
}  // namespace quillow
