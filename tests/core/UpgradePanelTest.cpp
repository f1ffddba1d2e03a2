/*
 * Plays the upgrade controls of a world: what a tap or a hold buys, what it costs, how a control
 * looks when it is affordable, locked or complete, and what its caption promises for the next
 * level. Most tests follow one path: set the balance, refresh the controls through
 * OutputProcessing, tap, then read the track and whatever the purchase touched, such as labels,
 * sounds, analytics and the save. A track counts its levels from 0 in CurrentUpdate, while the
 * card shows that number plus one. The caption tests at the end use a fixture of their own that
 * loads no world in advance.
 */
#include <gtest/gtest.h>

#include "core/AmountView.h"
#include "core/Income.h"
#include "core/NumberSystem.h"
#include "core/OtherUpdateBehavior.h"
#include "farm/SetupWorld.h"
#include "helpers/WorldFixture.h"
#include "services/StatisticsManager.h"

namespace quillow {
namespace {

class UpgradePanelTest : public WorldFixture {
  protected:
    void SetUp() override {
        Load(0);
        host.Frame();
    }
    // Writes the balance directly and then refreshes the controls by hand. Without the second call
    // the sprites read right after it would still belong to the old balance.
    void SetCoins(double coins) {
        game().coins = coins;
        Income::In->OutputProcessing();
    }
    std::string SpriteOf(const std::string& control) {
        return Control(control).GetComponent<Image>()->sprite;
    }
};

TEST_F(UpgradePanelTest, ExactlyThePriceBuysTheLevelAndLeavesNothing) {
    // One coin short of the first price of 125: the control looks locked, and the tap changes
    // neither the level nor the sound count.
    SetCoins(124.0);
    EXPECT_EQ(SpriteOf("PROFIT"), "btn_upgrade_locked");
    host.Tap(Control("PROFIT"));
    EXPECT_EQ(Track("PROFIT").CurrentUpdate, 0);
    EXPECT_EQ(CountSound("Upgrade"), 0);

    SetCoins(125.0);
    EXPECT_EQ(SpriteOf("PROFIT"), "btn_upgrade");
    host.Tap(Control("PROFIT"));
    EXPECT_EQ(Track("PROFIT").CurrentUpdate, 1);
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(TextOf("TextCoins"), "0");
    EXPECT_EQ(TextOf("0PROFIT/cost"), "176");
    EXPECT_EQ(TextOf("0PROFIT/currentLvl"), "LVL 2");
    // Locked again with no refresh from the test: the purchase itself updates the controls for the
    // new balance.
    EXPECT_EQ(SpriteOf("PROFIT"), "btn_upgrade_locked");
    EXPECT_EQ(CountSound("Upgrade"), 1);
    // One vibration for two taps, so the refused one gave none.
    ASSERT_EQ(host.haptics.played.size(), 1u);
    // The number is the new 0-based level, not the displayed one; the start sent the version.
    EXPECT_EQ(
        host.engineAnalytics.events,
        (std::vector<std::string>{TextOf("PanelSettings/Window/versionText"), "UpgradeProfit1"}));
    EXPECT_EQ(host.socialAnalytics.events, host.engineAnalytics.events);
    // The purchase saved the new level at once.
    EXPECT_EQ(host.prefs().GetString("0SaveUpdates"), "0PROFIT=1,0WORKER=0,0FIELD=0,");
}

TEST_F(UpgradePanelTest, HoldingBuysAtPointerDownAndEveryQuarterSecondUntilTheCoinsRunOut) {
    host.SetFrameSeconds(0.1f);
    const auto& prices = Track("PROFIT").AllCostUpdates;
    // Pays for exactly three levels and leaves 1 coin, so the hold must end because of the price
    // and not because the track is complete.
    SetCoins(prices[0] + prices[1] + prices[2] + 1.0);
    host.PointerDown(Control("PROFIT"));
    // Frame 1 buys at pointer down; the quarter second passes on frames 3 and 6 (0.3 s each, the
    // remainder dropped); frame 9 finds the look not affordable and refuses.
    const int expected[] = {1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3};
    for (int frame = 0; frame < 12; ++frame) {
        host.Frame();
        EXPECT_EQ(Track("PROFIT").CurrentUpdate, expected[frame]) << "frame " << frame + 1;
    }
    EXPECT_EQ(CountSound("Upgrade"), 3);
    // The prices are subtracted one after another in floating point, hence the tolerance.
    EXPECT_NEAR(game().coins, 1.0, 1e-9);
    // Refusals do not end the hold. Pressed stays set until the pointer goes up, which the test
    // reads after one more frame.
    EXPECT_TRUE(Control("PROFIT").GetComponent<OtherUpdateBehavior>()->Pressed);
    host.PointerUp(Control("PROFIT"));
    host.Frame();
    EXPECT_FALSE(Control("PROFIT").GetComponent<OtherUpdateBehavior>()->Pressed);
    // Only the three purchases are counted, not the refused attempts after them.
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Upgrades"), 3.0);
}

TEST_F(UpgradePanelTest, TheLastWorkerLevelShowsMaxAndStaysLockedWithPlentyOfCoins) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Find("0WORKER/MaxLook").activeSelf()) << "level " << i + 1;
        // Refilled before each tap, so that no price can stop the climb from level 1 to level 5.
        SetCoins(1e12);
        host.Tap(Control("WORKER"));
    }
    // A complete track has its own gold look; a price the player cannot pay stays plain grey.
    SetCoins(0.0);
    EXPECT_TRUE(Find("0WORKER/MaxLook").activeInHierarchy());
    EXPECT_EQ(Find("0WORKER/MaxLook").GetComponent<Image>()->sprite, "btn_upgrade_max");
    EXPECT_EQ(SpriteOf("PROFIT"), "btn_upgrade_locked");
    EXPECT_FALSE(Find("0PROFIT/MaxLook").activeInHierarchy());
    EXPECT_EQ(Track("WORKER").CurrentUpdate, 4);
    EXPECT_EQ(TextOf("0WORKER/cost"), "MAX");
    EXPECT_EQ(TextOf("0WORKER/currentLvl"), "LVL 5");
    // A full balance must not unlock a complete track: the sprite stays locked and the tap leaves
    // the level at 4.
    SetCoins(1e12);
    EXPECT_EQ(SpriteOf("WORKER"), "btn_upgrade_locked");
    host.Tap(Control("WORKER"));
    EXPECT_EQ(Track("WORKER").CurrentUpdate, 4);
    // One worker from the start and one for each of the four levels bought.
    EXPECT_EQ(GameManager::In->SetupWorld->Workers.size(), 5u);
    EXPECT_EQ(host.engineAnalytics.events.back(), "UpgradeWorker4");
}

TEST_F(UpgradePanelTest, AFieldLevelConvertsTheNextFourCellsAndKeepsTheOthersGrowing) {
    // Brings the plants to stage 2 first, so that a cell that was reset to stage 0 can be told
    // from one that was left alone.
    RipenAll(2);
    SetCoins(400.0);
    host.Tap(Control("FIELD"));
    for (int i = 0; i < 8; ++i) {
        // The first field level takes cells 0 to 3; cells 4 to 7 must keep their crop, stage and
        // soil.
        const bool converted = i < 4;
        EXPECT_EQ(PlantAt(i).CurrentPlantData == &GameData::In->Plants[1], converted) << i;
        EXPECT_EQ(PlantAt(i).CurrentStageGrowth, converted ? 0 : 2) << i;
        EXPECT_EQ(PlantAt(i).imageSoil->sprite, converted ? "soil_upgraded" : "soil") << i;
    }
    EXPECT_EQ(PlantAt(0).imagePlant->sprite, "crop1_stage0");
    EXPECT_EQ(host.engineAnalytics.events.back(), "UpgradeField1");
}

TEST_F(UpgradePanelTest, APrestigeControlIsLeftOutOfTheRefreshButCanStillBeBought) {
    // Puts the prestige sprite on by hand. With 10 coins against a price of 400 a refresh would
    // normally show the locked sprite, so finding the prestige one afterwards proves that the
    // control was skipped.
    Control("FIELD").GetComponent<Image>()->sprite = game().prestigeSpriteHudUpgrade;
    SetCoins(10.0);
    EXPECT_EQ(SpriteOf("FIELD"), "btn_upgrade_prestige");
    SetCoins(500.0);
    host.Tap(Control("FIELD"));
    EXPECT_EQ(Track("FIELD").CurrentUpdate, 1);
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

class UpgradeCaptionTest : public WorldFixture {};

// Every level of every track in every world: the gain its next level adds, until MAX says it all.
TEST_F(UpgradeCaptionTest, EachCardSaysWhatItsNextLevelGivesAndNothingAtMax) {
    struct Case {
        const char* track;
        const char* caption[kWorldCount];
    };
    const Case cases[] = {{"PROFIT", {"+1 PROFIT", "+2 PROFIT", "+3 PROFIT"}},
                          {"WORKER", {"+1 WORKER", "+1 WORKER", "+1 WORKER"}},
                          {"FIELD", {"+4 BERRIES", "+4 BERRIES", "+4 CORN"}}};
    for (int world = 0; world < kWorldCount; ++world) {
        Restart(world);
        host.Frame();
        for (const Case& c : cases) {
            const std::string label = std::to_string(world) + c.track + "/nextGain";
            // Looked up after the restart, so that it is the track of the world just loaded.
            UpdateData::Update& track = Track(c.track);
            for (int level = 0; level < track.MaxUpdate; ++level) {
                // Each tap must buy exactly one level. A refused or doubled purchase ends the test
                // here, before the captions are compared with the wrong level.
                ASSERT_EQ(track.CurrentUpdate, level);
                EXPECT_TRUE(Find(label).activeSelf()) << label << " level " << level;
                EXPECT_EQ(TextOf(label), c.caption[world]) << label << " level " << level;
                // More than any price on the way, and set again for each level because the
                // purchase takes its cost from it.
                game().coins = 1e300;
                Income::In->OutputProcessing();
                host.Tap(Control(c.track));
            }
            EXPECT_EQ(TextOf(std::to_string(world) + c.track + "/cost"), "MAX");
            EXPECT_EQ(TextOf(label), "") << label;
            // At the top the label is switched off as well as emptied.
            EXPECT_FALSE(Find(label).activeSelf()) << label;
        }
    }
}

TEST_F(UpgradeCaptionTest, AGainOfAThousandOrMoreIsWrittenInThePlayersNotation) {
    // A track made by hand, with no scene behind it: one level to buy, taking the value from 500
    // to 2000. The gain is the difference, 1500, which replaces the braces with one decimal as
    // 1.5K.
    UpdateData::Update track;
    track.MaxUpdate = 1;
    track.Data = {{500.0, 2000.0}};
    EXPECT_EQ(UIUpdateBehavior::NextGainCaption(track, "+{} GOLD"), "+1.5K GOLD");
    NumberSystem::notation = NumberSystem::Notation::Scientific;
    EXPECT_EQ(UIUpdateBehavior::NextGainCaption(track, "+{} GOLD"), "+1.5e3 GOLD");
    NumberSystem::notation = NumberSystem::Notation::Suffixes;
    // At MaxUpdate there is no next value to subtract from, so the caption is empty.
    track.CurrentUpdate = 1;
    EXPECT_EQ(UIUpdateBehavior::NextGainCaption(track, "+{} GOLD"), "");
}

TEST_F(UpgradeCaptionTest, ChangingTheNotationRewritesTheCaptions) {
    Load(0);
    host.Frame();
    // This text shows no amount, so a plain rewrite of matching labels would leave it. It can only
    // be replaced if the caption is built anew from the track.
    Find("0PROFIT/nextGain").GetComponent<Text>()->text = "stale";
    AmountView::ShowAllAmounts(scene());
    EXPECT_EQ(TextOf("0PROFIT/nextGain"), "+1 PROFIT");
}

}  // namespace
}  // namespace quillow
