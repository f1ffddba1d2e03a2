/*
 * Plays the reward panel in a headless world scene, from OpenRewardPanel to the credited balance,
 * and checks balance, store, labels and visibility at chosen moments. An opened amount is owed,
 * not yet paid: a tap sends a coin flying and the credit comes when it arrives, or at once if the
 * game pauses or quits first. Later tests reach the same panel through the free controls of two
 * other panels, then check the open-panel query and the fixed grants. Where a test loops over
 * cases they share one scene, so balances and counters carry over from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Income.h"
#include "core/NumberSystem.h"
#include "helpers/WorldFixture.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "panels/UIGetBonusCoins.h"
#include "panels/UIGetCoins.h"
#include "panels/UIManager.h"
#include "services/StatisticsManager.h"

namespace quillow {
namespace {

// Balances are compared exactly. That works because a new scene starts at 0 coins and the
// visitors, the banker and the workers are all stopped.
class RewardPanelTest : public WorldFixture {
  protected:
    void SetUp() override {
        Load(0);
        host.Frame();
        // Only the rewards change the balance here.
        Find("Workers").SetActive(false);
    }
    MoveToCoinsTopPanel& reward() { return *game().rewardPanel; }
    GameObject& panel() { return Find("PanelReward"); }
};

TEST_F(RewardPanelTest, OnlyTheSecondAmountIsCreditedOnceWhenTheCoinArrives) {
    Income::In->ChangeCoins(1000.0);
    reward().OpenRewardPanel(300.0);
    // The second opening replaces the amount of the first: the balance must end at 1000 + 500 =
    // 1500, where adding both up would give 1800.
    reward().OpenRewardPanel(500.0);
    host.Frame();
    ASSERT_TRUE(panel().activeSelf());
    EXPECT_EQ(TextOf("PanelReward/bottomText"), "500");
    EXPECT_EQ(game().coins, 1000.0) << "nothing is credited before the tap";

    host.Tap(panel());
    host.Tap(panel());  // ignored: the panel is closing
    const double tapped = host.engine().time().time - host.frameSeconds();
    // The flying coin joins the layer after its two fixed points, so it is the last child. The
    // child count falls back to 2 once the coin is gone.
    GameObject* flying = Find("FlyLayer").GetChild(Find("FlyLayer").childCount() - 1);
    EXPECT_EQ(flying->name, "RewardCoin");
    // Stops at the first frame that shows the credit, or after 3 s, so that a credit that never
    // comes fails the checks below instead of hanging the test. The four parts listed below add up
    // to 1.45 s, and the tolerance is one and a half frames, 0.025 s.
    while (game().coins == 1000.0 && host.engine().time().time - tapped < 3.0) {
        host.Frame();
    }
    // Pop in 0.1 s, fly 1 s, pop out 0.1 s, punch the coin icon 0.25 s.
    EXPECT_NEAR(host.engine().time().time - tapped, 1.45, 1.5 / 60.0);
    EXPECT_EQ(game().coins, 1500.0);
    EXPECT_EQ(host.prefs().GetString("0Coins"), "1500") << "the credit saves";
    EXPECT_EQ(Find("FlyLayer").childCount(), 2) << "only the two points are left";
    EXPECT_TRUE(panel().activeSelf()) << "the balance still counts up";
    EXPECT_EQ(Find("CoinIcon").localScale, (Vec2{1.0f, 1.0f}));

    // The label lags behind the balance: 0.5 s after the credit it is still counting, and 1.1 s
    // after it the label has caught up and the panel has closed.
    host.RunSeconds(0.5);
    const std::string counting = TextOf("TextCoins");
    EXPECT_NE(counting, "1.5K");
    host.RunSeconds(0.6);
    EXPECT_EQ(TextOf("TextCoins"), "1.5K") << "the count-up ends on the new balance";
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_EQ(game().coins, 1500.0);

    // Reset for the next use: the dim and every part shown again, taps taken again.
    const Image* dim = panel().GetComponent<Image>();
    // The tap fades these parts out, so a panel that kept its faded colours would be invisible at
    // the next opening.
    EXPECT_FLOAT_EQ(dim->color.a, 0.713f);
    EXPECT_EQ(Find("PanelReward/bottomText").GetComponent<Text>()->color.a, 1.0f);
    EXPECT_EQ(Find("PanelReward/RewardCoin").GetComponent<Image>()->color.a, 1.0f);
    reward().OpenRewardPanel(40.0);
    host.Frame();
    host.Tap(panel());
    // Just past the 1.45 s between tap and credit, so 1500 + 40 = 1540 has been reached.
    host.RunSeconds(1.5);
    EXPECT_EQ(game().coins, 1540.0);
}

TEST_F(RewardPanelTest, TheTapFadesThePanelAndPlaysTheCoinBurst) {
    reward().OpenRewardPanel(10.0);
    host.Frame();
    host.Tap(panel());
    EXPECT_TRUE(Find("CoinEffect").activeSelf());
    // One second is still before the credit at 1.45 s: the panel has faded out while it is still
    // active.
    host.RunSeconds(1.0);
    EXPECT_LT(panel().GetComponent<Image>()->color.a, 0.01f);
    EXPECT_LT(Find("PanelReward/TapText").GetComponent<Text>()->color.a, 0.01f);
}

// One way of leaving the game with an amount still owed; `name` labels the failure messages.
struct LeavingCase {
    const char* name;
    bool tapped;  // the coin is on its way to the balance
    bool quit;    // else a pause
};

// The game paused or closed while the panel shows an amount not yet credited: the amount is
// credited and stored then, once, whether or not the player's tap already sent the coin flying.
TEST_F(RewardPanelTest, AnAmountShownIsCreditedWhenTheGamePausesOrQuitsBeforeTheCoinArrives) {
    const LeavingCase cases[] = {{"PauseBeforeTheTap", false, false},
                                 {"PauseDuringTheFlight", true, false},
                                 {"QuitBeforeTheTap", false, true},
                                 {"QuitDuringTheFlight", true, true}};
    for (const LeavingCase& c : cases) {
        // Read anew for each case, because the four cases run in the same scene and each adds 720,
        // from 0 up to 2880.
        const double before = game().coins;
        const double earned = StatisticsManager::Instance->ValueOf("Earned");
        reward().OpenRewardPanel(720.0, CoinSource::Videos);
        host.RunSeconds(3.5);  // the credit counts as earned only past a scene's first seconds
        if (c.tapped) {
            host.Tap(panel());
            // Half a second into the 1.45 s between tap and credit: the coin is in the air and the
            // amount is still owed.
            host.RunSeconds(0.5);
        }
        ASSERT_EQ(game().coins, before) << c.name;
        ASSERT_TRUE(reward().Owed()) << c.name;
        if (c.quit) {
            host.engine().ApplicationQuit();
        } else {
            host.engine().ApplicationPause(true);
        }
        EXPECT_EQ(game().coins, before + 720.0) << c.name;
        EXPECT_EQ(host.prefs().GetString("0Coins"), NumberSystem::StoredFormat(before + 720.0))
            << c.name;
        EXPECT_EQ(host.prefs().GetString(StatisticsManager::KeyOf("Earned")),
                  NumberSystem::StoredFormat(earned + 720.0))
            << c.name;
        EXPECT_FALSE(host.prefs().Dirty()) << c.name << ": committed with the pause or quit";
        EXPECT_EQ(panel().activeSelf(), c.tapped) << c.name << ": only a flying coin stays";
        if (!c.quit) {
            host.engine().ApplicationPause(false);
        }
        // The coin lands and the panel resets without paying again.
        host.RunSeconds(3.0);
        // Three seconds outlast the rest of the flight, so a second payment by the landing coin
        // would show here as 1440 instead of 720.
        EXPECT_EQ(game().coins, before + 720.0) << c.name;
        EXPECT_FALSE(panel().activeSelf()) << c.name;
        EXPECT_FALSE(reward().Owed()) << c.name;
    }
    // A credited panel pays nothing at the next pause.
    const double after = game().coins;
    host.engine().ApplicationPause(true);
    EXPECT_EQ(game().coins, after);
}

struct CollectCase {
    const char* panel;
    // True expects LevelUpGetCoinsWithoutVideo and no OfflineEarningsHUDOpen, false the reverse.
    bool levelUpEvent;
    double counted;  // added to "Offline Earningns"
};

TEST_F(RewardPanelTest, TheFreeControlOpensTheRewardPanelWithTheFreeAmount) {
    const CollectCase cases[] = {{"PanelBonusLvlUp", true, 0.0},
                                 {"PanelOfflineEarnings", false, 123.0}};
    for (const CollectCase& c : cases) {
        const std::string name = c.panel;
        auto* bonus = Find(name).GetComponent<UIGetBonusCoins>();
        // The two amounts differ so that 123 in the reward panel proves the free one was taken.
        bonus->FreeCoins = 123.0;
        bonus->AdsCoins = 615.0;
        const double before = StatisticsManager::Instance->ValueOf("Offline Earningns");
        // Cleared so that an event sent in the previous case cannot satisfy this one.
        host.engineAnalytics.events.clear();
        Find(name).SetActive(true);
        host.RunSeconds(2.0);  // the level-up panel's controls come after its show
        host.Tap(Find(name + "/Window/buttonFreeCollect"));
        EXPECT_FALSE(Find(name).activeSelf()) << name;
        EXPECT_TRUE(panel().activeSelf()) << name;
        EXPECT_EQ(reward().rewardCoins, 123.0) << name;
        EXPECT_EQ(StatisticsManager::Instance->ValueOf("Offline Earningns") - before, c.counted)
            << name;
        const auto& events = host.engineAnalytics.events;
        const bool sent =
            std::find(events.begin(), events.end(), "LevelUpGetCoinsWithoutVideo") != events.end();
        EXPECT_EQ(sent, c.levelUpEvent) << name;
        EXPECT_EQ(std::find(events.begin(), events.end(), "OfflineEarningsHUDOpen") != events.end(),
                  !c.levelUpEvent)
            << name;
        host.Tap(panel());
        host.RunSeconds(2.5);
        EXPECT_FALSE(panel().activeSelf());
    }
    // Both cases paid the free amount: 2 * 123 = 246.
    EXPECT_EQ(game().coins, 246.0);
}

TEST_F(RewardPanelTest, EveryModalPanelHoldsTheLevelUpBack) {
    EXPECT_FALSE(UIManager::In->IsAnyPanelOpened());
    for (const char* name : {"PanelBonusLvlUp", "PanelOfflineEarnings", "PanelReward",
                             "PanelWorlds", "PanelTimeBoostOffline", "PanelPrestigeReward"}) {
        // Each panel is opened alone and hidden again, so a true answer can come from no other
        // panel in the list.
        Find(name).SetActive(true);
        EXPECT_TRUE(UIManager::In->IsAnyPanelOpened()) << name;
        Find(name).SetActive(false);
    }
    // A manager created by hand, outside the scene, must still answer, and answer false.
    UIManager none;
    EXPECT_FALSE(none.IsAnyPanelOpened());
}

TEST_F(RewardPanelTest, TheGrantsAddTheirFixedAmounts) {
    auto* grants = Find("Canvas").AddComponent<UIGetCoins>();
    grants->GetCoins(8);
    EXPECT_EQ(game().coins, 5e29);
    grants->GetCoins(4);
    // Doubles near 5e29 lie about 7e13 apart, so adding 5e16 does change the balance, and the same
    // sum on both sides compares equal.
    EXPECT_EQ(game().coins, 5e29 + 5e16);
    grants->GetCoins(9);
    grants->GetCoins(-1);
    EXPECT_EQ(game().coins, 5e29 + 5e16) << "no grant outside the table";
}

}  // namespace
}  // namespace quillow
