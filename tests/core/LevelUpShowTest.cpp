/*
 * Plays the level-up panel's show against the host's clock and checks its order: the bar fills,
 * the star pops, the reward counts up, and then the collect controls appear. A test starts the
 * show through SetLvl, advances time and reads the panel's widgets. Hiding or collecting must put
 * the widgets back, because the same panel serves the next level-up.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/NumberSystem.h"
#include "core/UIStarsLvlUp.h"
#include "helpers/WorldFixture.h"
#include "panels/UIGetBonusCoins.h"

namespace quillow {
namespace {

class LevelUpShowTest : public WorldFixture {
  protected:
    void SetUp() override {
        Load(0);
        host.Frame();
        // Keeps workers from earning while a show plays out.
        Find("Workers").SetActive(false);
    }
    UIStarsLvlUp& stars() { return *Find("PanelBonusLvlUp").GetComponent<UIStarsLvlUp>(); }
    GameObject& FreeControl() { return Find("PanelBonusLvlUp/Window/buttonFreeCollect"); }
    GameObject& AdsControl() { return Find("PanelBonusLvlUp/Window/buttonAdsCollect"); }
    std::string FreeText() { return TextOf("PanelBonusLvlUp/Window/buttonFreeCollect/FreeButton"); }
    double Elapsed(double since) { return host.engine().time().time - since; }
};

TEST_F(LevelUpShowTest, TheStarsBarPopAndCountUpComeBeforeTheCollectControls) {
    const double start = host.engine().time().time;
    // The argument is the number of levels to add, not the target: 1 + 1 gives level 2 on the
    // middle star.
    Lvl::In->SetLvl(1);
    ASSERT_TRUE(Find("PanelBonusLvlUp").activeSelf());
    EXPECT_EQ(stars().leftStarLvl->text, "1");
    EXPECT_EQ(stars().middleStarLvl->text, "2");
    EXPECT_EQ(stars().rightStarLvl->text, "3");
    EXPECT_FALSE(stars().animatedTextReward->enabled());
    EXPECT_FALSE(FreeControl().activeSelf());
    EXPECT_FALSE(AdsControl().activeSelf());

    // The bar runs to the middle star in 0.7 s, then the star pops for 0.6 s.
    host.RunSeconds(0.35);
    EXPECT_GT(stars().fillBarStars->fillAmount, 0.0f);
    EXPECT_LT(stars().fillBarStars->fillAmount, 0.5f);
    // The rest of the 0.7 s fill plus half a frame, so rounding in the summed frame times cannot
    // leave the bar just short.
    host.RunSeconds(0.35 + 0.5 / 60.0);
    EXPECT_EQ(stars().fillBarStars->fillAmount, 0.5f);
    host.RunSeconds(0.3);
    EXPECT_GT(stars().animatedStar->gameObject->localScale.x, 1.0f);
    EXPECT_FALSE(stars().animatedTextReward->enabled());

    // Then the reward counts up from 0 for 0.5 s and ends on the free bonus.
    while (!stars().animatedTextReward->enabled() && Elapsed(start) < 3.0) {
        host.Frame();
    }
    EXPECT_NEAR(Elapsed(start), 1.3, 1.5 / 60.0);
    EXPECT_EQ(stars().animatedStar->gameObject->localScale, (Vec2{1.0f, 1.0f}));
    EXPECT_EQ(stars().animatedTextReward->text, "0") << "the first frame shown starts the count";
    EXPECT_EQ(FreeText(), "0");
    double last = -1.0;
    while (!FreeControl().activeSelf() && Elapsed(start) < 3.0) {
        host.Frame();
        double shown = 0.0;
        ASSERT_TRUE(NumberSystem::TryParseGeneral(FreeText(), shown)) << FreeText();
        EXPECT_EQ(stars().animatedTextReward->text, FreeText()) << "the two counts run together";
        EXPECT_GE(shown, last);
        // Half of 240 is 120, so with a little slack a reading above 125 must already be the full
        // amount.
        EXPECT_TRUE(shown == 240.0 || shown <= 125.0) << "half-way, then the jump: " << shown;
        last = shown;
    }
    EXPECT_EQ(FreeText(), "240") << "the free control shows the free amount";
    EXPECT_EQ(stars().animatedTextReward->text, "240");
    // 1.3 s plus the 0.5 s count is 1.8 s, and two more frames pass before the controls appear.
    EXPECT_NEAR(Elapsed(start), 1.8 + 2.0 / 60.0, 1.5 / 60.0);
    EXPECT_TRUE(AdsControl().activeSelf());
    EXPECT_EQ(TextOf("PanelBonusLvlUp/Window/buttonAdsCollect/AdsButton"), "720");
}

TEST_F(LevelUpShowTest, CollectingResetsTheShowForTheNextLevelUp) {
    Lvl::In->SetLvl(1);
    // Longer than the show's 1.83 s, so the control is active when it is tapped.
    host.RunSeconds(2.0);
    host.Tap(FreeControl());
    ASSERT_FALSE(Find("PanelBonusLvlUp").activeSelf());
    EXPECT_EQ(stars().fillBarStars->fillAmount, 0.0f);
    EXPECT_FALSE(stars().animatedTextReward->enabled());
    EXPECT_FALSE(FreeControl().activeSelf());
    EXPECT_FALSE(AdsControl().activeSelf());
    // Dismisses the reward panel and lets its payout finish before the next level-up starts.
    host.Tap(Find("PanelReward"));
    host.RunSeconds(2.5);

    Lvl::In->SetLvl(1);
    EXPECT_EQ(stars().middleStarLvl->text, "3");
    host.RunSeconds(1.0);
    EXPECT_FALSE(FreeControl().activeSelf());
    host.RunSeconds(1.0);
    // Level 3 pays the second bonus table entry, 960; level 2 paid the first, 240.
    EXPECT_EQ(stars().animatedTextReward->text, "960");
    EXPECT_EQ(FreeText(), "960");
    EXPECT_TRUE(FreeControl().activeSelf());
}

TEST_F(LevelUpShowTest, APanelHiddenMidShowNeverShowsItsControlsLate) {
    Lvl::In->SetLvl(1);
    host.RunSeconds(1.0);
    Find("PanelBonusLvlUp").SetActive(false);
    // 1.0 s falls inside the pop, which runs from 0.7 to 1.3 s, so hiding has to restore the scale
    // itself.
    EXPECT_EQ(stars().animatedStar->gameObject->localScale, (Vec2{1.0f, 1.0f}));
    host.RunSeconds(2.0);
    EXPECT_FALSE(FreeControl().activeSelf());
    Find("PanelBonusLvlUp").SetActive(true);
    host.RunSeconds(1.0);
    // Had the first show's 1.0 s been kept, the total of 2.0 s would be past the end and the
    // controls would be visible.
    EXPECT_FALSE(FreeControl().activeSelf()) << "a new show runs from its start";
    EXPECT_EQ(stars().fillBarStars->fillAmount, 0.5f);
}

TEST_F(LevelUpShowTest, TheTopLevelShowsTheLevelAboveItOnTheRightStar) {
    Lvl::In->SetLvl(1000);
    const int top = Lvl::In->maxLvl;
    EXPECT_EQ(stars().leftStarLvl->text, std::to_string(top - 1));
    EXPECT_EQ(stars().middleStarLvl->text, std::to_string(top));
    EXPECT_EQ(stars().rightStarLvl->text, std::to_string(top + 1));
    host.RunSeconds(2.0);
    // Level 1 pays nothing, so the bonus for reaching level n sits at index n - 2.
    EXPECT_EQ(stars().animatedTextReward->text,
              NumberSystem::Output(Lvl::In->bonusCoins.at(static_cast<size_t>(top - 2))));
}

}  // namespace
}  // namespace quillow
