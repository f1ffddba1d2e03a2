#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Income.h"
#include "core/Lvl.h"
#include "farm/Clients.h"
#include "farm/SetupWorld.h"
#include "farm/Visitor.h"
#include "farm/Worker.h"
#include "feedback/AnimationCoinUp.h"
#include "helpers/WorldFixture.h"

namespace quillow {
namespace {

class VisitorTest : public WorldFixture {
  protected:
    // The scene with the workers stood still, so that only visitors pay.
    void LoadStill() {
        Load(0);
        host.Frame();
        for (GameObject* worker : GameManager::In->SetupWorld->Workers) {
            worker->GetComponent<Worker>()->SetEnabled(false);
        }
    }
    GameObject& Figure(int i) { return Find("Visitors/Visitor" + std::to_string(i)); }
    Visitor& VisitorAt(int i) { return *Figure(i).GetComponent<Visitor>(); }
    std::vector<AnimationCoinUp*> Labels(GameObject& parent) {
        std::vector<AnimationCoinUp*> labels;
        for (const auto& child : parent.children()) {
            if (auto* label = child->GetComponent<AnimationCoinUp>()) {
                labels.push_back(label);
            }
        }
        return labels;
    }
};

TEST_F(VisitorTest, AVisitPaysItsAmountAsCoinsAndExperienceWhenTheHeartIsFullThenWalksOutAndBack) {
    LoadStill();
    Visitor& visitor = VisitorAt(2);
    GameObject& figure = Figure(2);
    const Vec2 home = figure.localPosition;
    const Vec2 heartAt = visitor.heart->gameObject->position();
    const double coins = game().coins;
    const double exp = Lvl::In->CurrentExp;
    // A running booster does not touch what a visitor pays.
    game().ProfitBoost = 2.0;

    visitor.StartAnimationClient(3.0f, 50.0, {-1.0f, 0.0f});
    host.RunSeconds(1.5);
    EXPECT_EQ(visitor.phase(), Visitor::Phase::Filling);
    EXPECT_GT(visitor.heart->fillAmount, 0.0f);
    EXPECT_LT(visitor.heart->fillAmount, 1.0f);
    EXPECT_EQ(game().coins, coins);

    host.RunSeconds(1.55);
    EXPECT_EQ(game().coins, coins + 50.0);
    EXPECT_EQ(Lvl::In->CurrentExp, exp + 50.0);
    EXPECT_EQ(visitor.heart->fillAmount, 0.0f);
    EXPECT_EQ(visitor.phase(), Visitor::Phase::WalkingOut);
    EXPECT_EQ(figure.localScale, (Vec2{-1.0f, 1.0f}));
    const auto labels = Labels(*figure.parent());
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->TextIncome->text, "+50");
    // At the heart, moved inwards just enough that its coin stays whole at the screen's edge.
    const GameObject& label = *labels[0]->gameObject;
    EXPECT_GE(label.position().x, heartAt.x);
    EXPECT_LT(label.position().x, heartAt.x + 20.0f);
    const GameObject& coin = *label.Find("ImageCoin");
    EXPECT_GE(coin.position().x - coin.size.x * 0.5f, -540.0f);
    host.Frame();
    EXPECT_FALSE(labels[0]->gameObject->Find("textValueCoinX3")->GetComponent<Text>()->enabled());

    host.RunSeconds(0.5);
    EXPECT_EQ(visitor.phase(), Visitor::Phase::Away);
    EXPECT_EQ(figure.localPosition, (Vec2{home.x - 70.0f, home.y}));
    host.RunSeconds(4.9);
    EXPECT_EQ(visitor.phase(), Visitor::Phase::Away);
    host.RunSeconds(0.1);
    EXPECT_EQ(visitor.phase(), Visitor::Phase::WalkingBack);
    EXPECT_EQ(figure.localScale, (Vec2{1.0f, 1.0f}));
    visitor.Closed = true;
    host.RunSeconds(0.5);
    EXPECT_EQ(visitor.phase(), Visitor::Phase::Idle);
    EXPECT_FALSE(visitor.Closed);
    EXPECT_EQ(figure.localPosition, home);
    // Paid once for the whole visit.
    EXPECT_EQ(game().coins, coins + 50.0);
}

TEST_F(VisitorTest, ExtraFiguresComeOnlyFromATrackValueOfFiveAndNeverLeave) {
    LoadStill();
    Clients& clients = *Find("Visitors").GetComponent<Clients>();
    ASSERT_EQ(clients.Visitors.size(), 5u);
    UpdateData::Update track;
    track.Data = {{4.0, 4.9, 5.0, 6.0, 2.0}};
    UpdateData::In->Updates["TestVISITORS"] = track;
    auto shown = [&] {
        std::vector<bool> on;
        for (GameObject* figure : clients.Visitors) {
            on.push_back(figure->activeInHierarchy());
        }
        return on;
    };
    const std::vector<bool> base = {true, true, true, true, false};
    const std::vector<bool> all = {true, true, true, true, true};
    const struct {
        int level;
        std::vector<bool> expected;
    } cases[] = {{0, base}, {1, base}, {2, all}, {3, all}, {4, all}};
    for (const auto& c : cases) {
        UpdateData::In->Updates["TestVISITORS"].CurrentUpdate = c.level;
        // A value of 6 asks for one more figure than the scene has: the ones there are shown.
        clients.SetVisitors("TestVISITORS");
        EXPECT_EQ(shown(), c.expected) << "level " << c.level;
    }
    EXPECT_THROW(clients.SetVisitors("NoSuchTrack"), std::logic_error);
}

TEST_F(VisitorTest, CustomersKeepComingPayingTenTimesTheProfitValueOncePerVisit) {
    farmLife = true;
    LoadStill();
    Find("BankerRoute/Banker").GetComponent<BehaviorBanker>()->SetEnabled(false);
    Visitor& first = VisitorAt(0);
    const double coins = game().coins;
    // The first customer's heart fills in 7 s.
    host.RunSeconds(6.9);
    EXPECT_EQ(first.phase(), Visitor::Phase::Filling);
    EXPECT_TRUE(first.Closed);
    EXPECT_EQ(game().coins, coins);
    host.RunSeconds(0.2);
    EXPECT_EQ(game().coins, coins + 10.0);
    // Back after 6 s, a 2 s pause, then a 7 s visit: the second payment, at the new profit value.
    Track("PROFIT").CurrentUpdate = 2;
    host.RunSeconds(6.0);
    EXPECT_EQ(first.phase(), Visitor::Phase::Idle);
    host.RunSeconds(2.1);
    EXPECT_EQ(first.phase(), Visitor::Phase::Filling);
    EXPECT_EQ(first.getProfit, 10.0 * Track("PROFIT").GetData(0, 0));
}

TEST_F(VisitorTest, TheFifthCustomerComesWithTheFifthWorker) {
    host.prefs().SetString("0Coins", "10");
    host.prefs().SetString("0SaveUpdates", "0PROFIT=0,0WORKER=3,0FIELD=0,");
    farmLife = true;
    Load(0);
    host.Frame();
    EXPECT_FALSE(Figure(4).activeSelf());
    Track("WORKER").CurrentUpdate = 4;
    host.RunSeconds(1.1);
    EXPECT_TRUE(Figure(4).activeSelf());
}

// The world switch sets the world index at once and replaces the scene only at the end of the
// frame: the customers of the world being left still look up their tracks meanwhile, and must look
// up their own world's.
TEST_F(VisitorTest, CustomersOfTheWorldBeingLeftKeepToItsTracksWhileTheSwitchIsUnderWay) {
    farmLife = true;
    Load(0);
    host.Frame();
    const double coins = game().coins;
    GameManager::currentIndexWorld = 1;
    // The customers check their track once a second and the first heart fills in 7 s.
    ASSERT_NO_THROW(host.RunSeconds(7.5));
    EXPECT_GT(game().coins, coins);
}

}  // namespace
}  // namespace quillow
