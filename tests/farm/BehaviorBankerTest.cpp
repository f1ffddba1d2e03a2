#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/Lvl.h"
#include "core/NumberSystem.h"
#include "farm/BehaviorBanker.h"
#include "farm/SetupWorld.h"
#include "farm/Worker.h"
#include "feedback/AnimationCoinUp.h"
#include "helpers/WorldFixture.h"

namespace quillow {
namespace {

class BehaviorBankerTest : public WorldFixture {
  protected:
    // The scene with the workers stood still and the banker at his first waypoint, walking.
    BehaviorBanker& Ready(float speed, double profit) {
        Load(0);
        host.Frame();
        for (GameObject* worker : GameManager::In->SetupWorld->Workers) {
            worker->GetComponent<Worker>()->SetEnabled(false);
        }
        BehaviorBanker& banker = *Find("BankerRoute/Banker").GetComponent<BehaviorBanker>();
        banker.Speed = speed;
        banker.Profit = profit;
        banker.gameObject->localPosition = banker.points[0];
        banker.SetEnabled(true);
        return banker;
    }
    std::vector<AnimationCoinUp*> Labels() {
        std::vector<AnimationCoinUp*> labels;
        for (const auto& child : Find("BankerRoute").children()) {
            if (auto* label = child->GetComponent<AnimationCoinUp>()) {
                labels.push_back(label);
            }
        }
        return labels;
    }
    // The direction the banker's local up axis points at.
    static Vec2 Facing(const BehaviorBanker& banker) {
        const float r = banker.gameObject->localRotation * std::numbers::pi_v<float> / 180.0f;
        return {-std::sin(r), std::cos(r)};
    }
};

TEST_F(BehaviorBankerTest, PaysOnArrivingAtTheThirdWaypointOncePerLapWithNoExperience) {
    BehaviorBanker& banker = Ready(100.0f, 75.0);
    const double coins = game().coins;
    const double exp = Lvl::In->CurrentExp;
    // 277 units at 100 a second: 2.77 s, that is 167 frames counting the turn at the first point.
    int frames = 0;
    while (banker.stage() < 3 && frames < 1000) {
        host.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 167);
    EXPECT_NEAR(Facing(banker).x, 0.0f, 1e-5f);
    EXPECT_NEAR(Facing(banker).y, -1.0f, 1e-5f);
    EXPECT_EQ(game().coins, coins);

    while (banker.stage() == 3 && frames < 2000) {
        host.Frame();
        ++frames;
    }
    EXPECT_EQ(game().coins, coins + 75.0);
    EXPECT_EQ(banker.laps, 1);
    EXPECT_EQ(Lvl::In->CurrentExp, exp);
    const auto labels = Labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->TextIncome->text, "+75");
    // Facing down the pay leg, his (110, -50) is 110 canvas units inside the route and 50 above.
    const Vec2 stretch = Find("BankerRoute").localScale;
    GameObject* label = labels[0]->gameObject;
    const Vec2 shown = label->localPosition - banker.points[2];
    EXPECT_NEAR(shown.x * stretch.x, -110.0f, 1e-3f);
    EXPECT_NEAR(shown.y * stretch.y, 50.0f, 1e-3f);
    EXPECT_NEAR(label->localScale.x * stretch.x, 1.0f, 1e-6f) << "the label keeps its own size";
    EXPECT_NEAR(Facing(banker).x, -1.0f, 1e-5f);
    host.Frame();
    EXPECT_FALSE(label->Find("textValueCoinX3")->GetComponent<Text>()->enabled());
    host.RunSeconds(0.6);
    const Vec2 rise = label->localPosition - banker.points[2] - shown;
    EXPECT_NEAR(rise.y * stretch.y, 50.0f, 1e-3f) << "rises 50 canvas units";
    EXPECT_NEAR(rise.x, 0.0f, 1e-6f);

    // Walking away from the pay point pays nothing more; the next lap (about 15 s) pays again.
    host.RunSeconds(2.0);
    EXPECT_EQ(game().coins, coins + 75.0);
    host.RunSeconds(13.5);
    EXPECT_EQ(game().coins, coins + 150.0);
    EXPECT_EQ(banker.laps, 2);
}

TEST_F(BehaviorBankerTest, TheRouteIsAClosedRectangleWalkedInOrder) {
    BehaviorBanker& banker = Ready(100.0f, 1.0);
    std::vector<int> stages;
    for (int i = 0; i < 60 * 16; ++i) {
        host.Frame();
        if (stages.empty() || stages.back() != banker.stage()) {
            stages.push_back(banker.stage());
        }
    }
    EXPECT_EQ(stages, (std::vector<int>{2, 3, 4, 5, 1, 2}));
}

// Side-on like every other figure: upright on every leg, facing right along the top and left along
// the bottom, and keeping the facing of the last leg across while he walks up or down.
TEST_F(BehaviorBankerTest, TheFigureStaysUprightAndFacesTheWayHeWalksAcross) {
    BehaviorBanker& banker = Ready(100.0f, 1.0);
    const GameObject& figure = Find("BankerFigure");
    const Animator& animator = *figure.GetComponent<Animator>();
    std::vector<std::pair<int, float>> facings;
    for (int i = 0; i < 60 * 16; ++i) {
        host.Frame();
        EXPECT_EQ(figure.localRotation, 0.0f);
        EXPECT_EQ(figure.position(), banker.gameObject->position());
        const std::pair<int, float> now{banker.stage(), animator.GetFloat("X")};
        if (facings.empty() || facings.back() != now) {
            facings.push_back(now);
        }
    }
    EXPECT_EQ(facings, (std::vector<std::pair<int, float>>{
                           {2, 1.0f}, {3, 1.0f}, {4, -1.0f}, {5, -1.0f}, {1, -1.0f}, {2, 1.0f}}));
}

TEST_F(BehaviorBankerTest, AZeroProfitShowsAZeroLabelAndLeavesTheBalance) {
    BehaviorBanker& banker = Ready(100.0f, 0.0);
    const double coins = game().coins;
    host.RunSeconds(8.0);
    EXPECT_EQ(banker.laps, 1);
    EXPECT_EQ(game().coins, coins);
    const auto labels = Labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->TextIncome->text, "+" + NumberSystem::Output(0.0));
}

TEST_F(BehaviorBankerTest, StandingStillOnThePayPointPaysOnlyOnce) {
    BehaviorBanker& banker = Ready(0.0f, 20.0);
    banker.halfUp = false;
    banker.downHalf1 = true;
    banker.gameObject->localPosition = banker.points[2];
    const double coins = game().coins;
    host.RunSeconds(1.0);
    EXPECT_EQ(game().coins, coins + 20.0);
    EXPECT_EQ(banker.laps, 1);
    EXPECT_EQ(banker.stage(), 4);
}

}  // namespace
}  // namespace quillow
