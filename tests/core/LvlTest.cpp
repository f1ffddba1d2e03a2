#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "ads/LogCapture.h"
#include "core/Income.h"
#include "helpers/WorldFixture.h"
#include "panels/UIGetBonusCoins.h"
#include "persistence/SaveManager.h"

namespace quillow {
namespace {

class LvlTest : public WorldFixture {
  protected:
    Lvl& lvl() { return *Lvl::In; }
    // Frames until the level-up is armed; fails the test past the limit.
    void RunUntilArmed() {
        // The bar takes several frames to fill, so arming is awaited. The ASSERT below ends only
        // this helper; the calling test carries on after a failure.
        for (int i = 0; i < 600 && !lvl().lvlUp->interactable; ++i) {
            host.Frame();
        }
        ASSERT_TRUE(lvl().lvlUp->interactable);
    }
};

TEST_F(LvlTest, TheTablesStartFromTheirTwoConstants) {
    Load(0);
    // The first five are 240 times the level squared, as in 3 x 3 x 240 = 2160. From the sixth on
    // they grow faster: 14400 where the square would give 8640.
    const double bonus[] = {240, 960, 2160, 3840, 6000, 14400, 33600, 57600};
    // Each entry is about 1.8 times the one before, with the factor slightly below 1.8. The 1e-3
    // tolerance notices this only in the last rows: an exact 1.8 would end on 61222.003, not
    // 61221.992.
    const double exp[] = {1000,      1799.99995, 3239.99983, 5831.99954,
                          10497.599, 18895.677,  34012.219,  61221.992};
    ASSERT_EQ(lvl().bonusCoins.size(), static_cast<size_t>(lvl().maxLvl));
    ASSERT_EQ(lvl().expUpLvl.size(), static_cast<size_t>(lvl().maxLvl));
    EXPECT_GE(lvl().maxLvl, 20);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(lvl().bonusCoins[i], bonus[i]) << i;
        EXPECT_NEAR(lvl().expUpLvl[i], exp[i], 1e-3) << i;
    }
}

TEST_F(LvlTest, AFullBarWaitsWhileAPanelIsOpenAndLevelsUpAtTheFirstCheckAfterItCloses) {
    Load(0);
    host.Frame();
    // Five times the 1000 that level 1 needs, so the test also shows what happens to the surplus.
    lvl().IncreaseExpLvl(5000.0);
    RunUntilArmed();
    EXPECT_EQ(lvl().barExp->fillAmount, 1.0f);
    EXPECT_EQ(CountSound("LvlUp"), 1);
    EXPECT_TRUE(Find("lvlUp2").activeSelf());
    // Experience that arrives while the bar is full is lost.
    lvl().IncreaseExpLvl(100.0);
    EXPECT_EQ(lvl().CurrentExp, 5000.0);

    GameObject& statistics = Find("PanelStatistics");
    statistics.SetActive(true);
    // Spans the first check, 2 s after arming, which must do nothing while the panel is open.
    host.RunSeconds(2.1);
    EXPECT_EQ(lvl().CurrentLvl, 1);
    host.RunSeconds(1.0);
    statistics.SetActive(false);
    // 2.1 + 1.0 + 0.8 = 3.9 s since arming, just before the second check; closing the panel does
    // not trigger one early.
    host.RunSeconds(0.8);
    EXPECT_EQ(lvl().CurrentLvl, 1) << "the next check comes 4 s after arming";
    host.RunSeconds(0.2);
    EXPECT_EQ(lvl().CurrentLvl, 2);
    EXPECT_EQ(TextOf("textLvl"), "LEVEL 2");
    // The 4000 left over is dropped, not carried into level 2.
    EXPECT_EQ(lvl().CurrentExp, 0.0);
    EXPECT_EQ(lvl().barExp->fillAmount, 0.0f);
    EXPECT_FALSE(lvl().lvlUp->interactable);
    EXPECT_FALSE(Find("lvlUp2").activeSelf());
    GameObject& panel = Find("PanelBonusLvlUp");
    EXPECT_TRUE(panel.activeSelf());
    const auto* bonus = panel.GetComponent<UIGetBonusCoins>();
    EXPECT_EQ(bonus->FreeCoins, 240.0);
    // Three times the free amount.
    EXPECT_EQ(bonus->AdsCoins, 720.0);
    EXPECT_EQ(bonus->FreeButton->text, "240");
    EXPECT_EQ(bonus->AdsButton->text, "720");
    EXPECT_EQ(bonus->UpLvl->text, "2");
    EXPECT_EQ(host.engineAnalytics.events.back(), "LevelUp2");
    EXPECT_EQ(CountSound("OnLevelUp"), 1);
    // Exactly one level, however much the bar was overfilled.
    host.RunSeconds(5.0);
    EXPECT_EQ(lvl().CurrentLvl, 2);
}

TEST_F(LvlTest, CollectingTheFreeBonusCreditsItThroughTheRewardPanel) {
    Load(0);
    host.Frame();
    // No worker may earn while the panels play out.
    Find("Workers").SetActive(false);
    lvl().SetLvl(1);
    ASSERT_TRUE(Find("PanelBonusLvlUp").activeSelf());
    // The collect controls appear once the panel's show has ended.
    host.RunSeconds(2.0);
    host.Tap(Find("PanelBonusLvlUp/Window/buttonFreeCollect"));
    EXPECT_FALSE(Find("PanelBonusLvlUp").activeSelf());
    EXPECT_EQ(host.engineAnalytics.events.back(), "LevelUpGetCoinsWithoutVideo");
    ASSERT_TRUE(Find("PanelReward").activeSelf());
    EXPECT_EQ(TextOf("PanelReward/bottomText"), "240");
    // Collecting only hands the amount to the reward panel; the balance stays at 0 until that
    // panel is tapped as well.
    EXPECT_EQ(game().coins, 0.0);
    host.Tap(Find("PanelReward"));
    // Credited when the flying coin arrives, closed when the balance has counted up.
    host.RunSeconds(2.5);
    EXPECT_EQ(game().coins, 240.0);
    EXPECT_FALSE(Find("PanelReward").activeSelf());
}

TEST_F(LvlTest, EveryThirdLevelOffersTheRatingUntilThePlayerDeclines) {
    Load(0);
    host.Frame();
    lvl().SetLvl(2);
    EXPECT_EQ(lvl().CurrentLvl, 3);
    EXPECT_TRUE(Find("PanelRateMe").activeSelf());
    EXPECT_EQ(CountSound("RateMePanelAppear"), 1);
    host.Tap(Find("PanelRateMe/Window/ButtonNever"));
    EXPECT_FALSE(Find("PanelRateMe").activeSelf());
    // 3 + 3 = 6 is again a multiple of three, so only the stored refusal keeps the rating panel
    // closed.
    lvl().SetLvl(3);
    EXPECT_EQ(lvl().CurrentLvl, 6);
    EXPECT_FALSE(Find("PanelRateMe").activeSelf());
    EXPECT_EQ(host.prefs().GetInt("RatePressed"), 1);
}

TEST_F(LvlTest, SetLvlStopsAtTheTopLevel) {
    Load(0);
    host.Frame();
    lvl().SetLvl(1000);
    EXPECT_EQ(lvl().CurrentLvl, lvl().maxLvl);
    EXPECT_EQ(TextOf("textLvl"), "MAXLEVEL " + std::to_string(lvl().maxLvl));
    // At the top level experience is ignored, however large the amount.
    lvl().IncreaseExpLvl(1e30);
    EXPECT_EQ(lvl().CurrentExp, 0.0);
}

// A level or experience gained with no coin change after it is in the store at the end of its
// frame: the next start (after a kill, or the reload of a world switch) finds it there.
TEST_F(LvlTest, ALevelOrExperienceGainedIsStoredWithItsFrame) {
    const struct {
        const char* what;
        std::function<void()> gain;
        int level;
        double exp;
    } cases[] = {
        {"SetLvl", [this] { lvl().SetLvl(11); }, 12, 0.0},
        {"experience", [this] { lvl().IncreaseExpLvl(500.0); }, 1, 500.0},
        {"a full bar", [this] { lvl().IncreaseExpLvl(1500.0); }, 1, 1500.0},
        {"the level-up control",
         [this] {
             lvl().IncreaseExpLvl(1500.0);
             RunUntilArmed();
             host.Tap(*lvl().lvlUp->gameObject);
         },
         2, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.prefs().DeleteAll();
        host.prefs().SetInt("QuillowTutorial", 3);
        Restart(0);
        host.Frame();
        // No crop may be sold meanwhile: a sale's coin change would store the level too.
        Find("Workers").SetActive(false);
        c.gain();
        ASSERT_EQ(lvl().CurrentLvl, c.level);
        host.Frame();
        Restart(0);
        EXPECT_EQ(lvl().CurrentLvl, c.level);
        EXPECT_EQ(lvl().CurrentExp, c.exp);
        EXPECT_EQ(TextOf("textLvl"), "LEVEL " + std::to_string(c.level));
    }
}

// A stored level outside 1 to the world's top is brought within it, as a track level is; only a
// level that is not the missing key's 0 is logged.
TEST_F(LvlTest, AStoredLevelOutsideOneToTheTopLoadsWithinItAndIsLogged) {
    Load(0);
    const int top = lvl().maxLvl;
    const std::string topText = "MAXLEVEL " + std::to_string(top);
    const struct {
        int stored;
        int loaded;
        std::string label;
        bool logged;
    } cases[] = {
        {0, 1, "LEVEL 1", false},
        {-4, 1, "LEVEL 1", true},
        {std::numeric_limits<int32_t>::min(), 1, "LEVEL 1", true},
        {7, 7, "LEVEL 7", false},
        {top, top, topText, false},
        {top + 1, top, topText, true},
        {std::numeric_limits<int32_t>::max(), top, topText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        host.prefs().SetString("0Coins", "5");
        host.prefs().SetInt("0Lvl", c.stored);
        host.prefs().SetString("0Exp", "0");
        LogCapture log;
        Restart(0);
        EXPECT_EQ(lvl().CurrentLvl, c.loaded);
        EXPECT_EQ(TextOf("textLvl"), c.label);
        EXPECT_EQ(log.CountContaining("\"0Lvl\" holds " + std::to_string(c.stored)),
                  c.logged ? 1u : 0u);
        // The level the game plays on is what the next save stores.
        SaveManager::In->Save();
        EXPECT_EQ(host.prefs().GetInt("0Lvl"), c.loaded);
        // A raise from there still stops at the top.
        lvl().SetLvl(std::numeric_limits<int32_t>::max());
        EXPECT_EQ(lvl().CurrentLvl, top);
    }
}

TEST_F(LvlTest, ABarStoredFullArmsTheLevelUpWithoutTheSound) {
    host.prefs().SetString("0Coins", "5");
    host.prefs().SetInt("0Lvl", 2);
    // Just above the 1799.99995 that level 2 needs, so the bar counts as full.
    host.prefs().SetString("0Exp", "1800");
    Load(0);
    // Armed by loading alone, before a frame has run. The sound belongs to a bar that fills during
    // play.
    EXPECT_TRUE(lvl().lvlUp->interactable);
    EXPECT_EQ(CountSound("LvlUp"), 0);
    host.Frame();
    // At level 2 in world 0 the offline earnings panel opens at start; the level-up waits for it.
    GameObject& offline = Find("PanelOfflineEarnings");
    ASSERT_TRUE(offline.activeSelf());
    offline.SetActive(false);
    // The panel was closed before the first check, so that check at 2 s applies the level-up.
    host.RunSeconds(2.05);
    EXPECT_EQ(lvl().CurrentLvl, 3);
}

}  // namespace
}  // namespace quillow
