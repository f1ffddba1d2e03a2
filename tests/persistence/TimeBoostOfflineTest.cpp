#include <gtest/gtest.h>

#include <string>

#include "core/Income.h"
#include "helpers/WorldFixture.h"
#include "persistence/SaveManager.h"
#include "persistence/TimeBoostOffline.h"

namespace quillow {
namespace {

class TimeBoostOfflineTest : public WorldFixture {
  protected:
    void Store(int level, int boostSeconds, double away) {
        host.prefs().SetString("0Coins", "5");
        host.prefs().SetInt("0Lvl", level);
        host.prefs().SetString("OfflineEarningsOneSecond", "4");
        host.prefs().SetInt("TimeBoostOffline", boostSeconds);
        host.prefs().SetString("QuitTime",
                               std::to_string(host.clock().Now().AddSeconds(-away).ToPacked()));
    }
    void Start() {
        Load(0);
        host.Frame();
        Find("Workers").SetActive(false);
        game().panelOfflineEarnings->SetActive(false);
    }
    TimeBoostOffline& boost() { return *TimeBoostOffline::In; }
    std::string Shown() { return TextOf("PanelTimeBoostOffline/Window/timeText"); }
    // Wall-clock seconds of play, a frame each.
    void Play(int seconds) {
        host.SetFrameSeconds(1.0f);
        for (int i = 0; i < seconds; ++i) {
            host.clock().Advance(1.0);
            host.Frame();
        }
        host.SetFrameSeconds(1.0f / 60.0f);
    }
};

TEST_F(TimeBoostOfflineTest, AColdStartTakesTheTimeAwayOffTheStoredSecondsOnce) {
    Store(2, 10000, 3600);
    Start();
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 6400);
    EXPECT_EQ(Shown(), "1h:46m:40s");
    EXPECT_FLOAT_EQ(boost().barTime->fillAmount, 6400.0f / 86400.0f);
    Play(40);
    EXPECT_EQ(Shown(), "1h:46m:0s");
    // Any balance change saves the last frame's seconds.
    Income::In->ChangeCoins(1.0);
    EXPECT_EQ(host.prefs().GetInt("TimeBoostOffline"), 6360);
}

TEST_F(TimeBoostOfflineTest, AtLevelOneTheStoredSecondsAreNotRestored) {
    Store(1, 10000, 60);
    Start();
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 0);
    EXPECT_EQ(Shown(), "0h:0m:0s");
    Income::In->ChangeCoins(1.0);
    EXPECT_EQ(host.prefs().GetInt("TimeBoostOffline"), 0);
}

struct VideoCase {
    int left;
    int base;
    const char* shown;
    bool interactable;
};

TEST_F(TimeBoostOfflineTest, AVideoAddsFourHoursToWhatIsLeftAndLocksTheControlPastTwentyHours) {
    const VideoCase cases[] = {
        {0, 14400, "4h:0m:0s", true},
        {57599, 71999, "19h:59m:59s", true},
        {57600, 72000, "20h:0m:0s", false},
        {70000, 84400, "23h:26m:40s", false},
        // The base is not clamped; the display stops at 24 hours until the base falls below.
        {80000, 94400, "24h:0m:0s", false},
    };
    for (const VideoCase& c : cases) {
        Store(2, c.left, 0);
        Restart(0);
        host.Frame();
        ASSERT_EQ(TimeBoostOffline::TotalSecons, c.left);
        boost().buttonBoost->interactable = true;
        host.engineAnalytics.events.clear();
        boost().OnVideoWatched();
        EXPECT_EQ(TimeBoostOffline::ClosedSeconds, c.base) << c.left;
        EXPECT_EQ(boost().buttonBoost->interactable, c.interactable) << c.left;
        host.Frame();
        EXPECT_EQ(Shown(), c.shown) << c.left;
        EXPECT_EQ(host.engineAnalytics.events.back(), "VideoTimeBoostOffline");
    }
    host.clock().Advance(8000.0);
    host.Frame();
    EXPECT_EQ(Shown(), "24h:0m:0s") << "94400 - 8000 is still above the cap";
    Play(1);
    EXPECT_EQ(Shown(), "23h:59m:59s");
}

TEST_F(TimeBoostOfflineTest, AfterAResumeTheCountdownShowsTheTrueRemainingTime) {
    Store(2, 10000, 0);
    Start();
    Play(100);
    ASSERT_EQ(TimeBoostOffline::TotalSecons, 9900);
    // Short: no offline earnings are prepared, and the countdown simply runs on.
    host.Background(100);
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 9800);
    // Long: the stored 9800 less the 1000 s away, counting on from the resume.
    host.Background(1000);
    EXPECT_TRUE(game().panelOfflineEarnings->activeSelf());
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 8800);
    Play(60);
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 8740);
    EXPECT_EQ(Shown(), "2h:25m:40s");
}

TEST_F(TimeBoostOfflineTest, TheControlAndPanelAreReachableFromTheTopBar) {
    Store(2, 0, 0);
    Start();
    host.Tap(Find("ButtonTimeBoost"));
    ASSERT_TRUE(Find("PanelTimeBoostOffline").activeSelf());
    EXPECT_TRUE(Find("PanelTimeBoostOffline/Window/buttonBoost").activeInHierarchy());
    EXPECT_TRUE(boost().buttonBoost->interactable);
    host.Tap(Find("PanelTimeBoostOffline/Window/Close"));
    EXPECT_FALSE(Find("PanelTimeBoostOffline").activeSelf());
}

// Boost time bought at level 1 is dropped at the next start, so the control waits for level 2.
TEST_F(TimeBoostOfflineTest, AtLevelOneTheControlIsShutAndSaysWhenItOpens) {
    Store(1, 0, 0);
    Start();
    host.Frame();
    EXPECT_FALSE(Find("ButtonTimeBoost").GetComponent<Button>()->interactable);
    EXPECT_TRUE(Find("ButtonTimeBoost/Locked").activeInHierarchy());
    EXPECT_EQ(TextOf("ButtonTimeBoost/Locked/Caption"), "AT LEVEL 2");
    host.Tap(Find("ButtonTimeBoost"));
    EXPECT_FALSE(Find("PanelTimeBoostOffline").activeSelf());

    // The level changes as a level-up sets it, without the panels the level-up opens.
    Lvl::In->CurrentLvl = 2;
    host.Frame();
    EXPECT_TRUE(Find("ButtonTimeBoost").GetComponent<Button>()->interactable);
    EXPECT_FALSE(Find("ButtonTimeBoost/Locked").activeInHierarchy());
    host.Tap(Find("ButtonTimeBoost"));
    EXPECT_TRUE(Find("PanelTimeBoostOffline").activeSelf());
}

TEST_F(TimeBoostOfflineTest, AWorldSwitchCarriesTheCountdownOnFromWhatWasShown) {
    Store(2, 10000, 0);
    Start();
    Play(500);
    ASSERT_EQ(TimeBoostOffline::TotalSecons, 9500);
    // World 1 is new, so nothing of its own restores the boost there.
    GameManager::currentIndexWorld = 1;
    host.engine().LoadScene("Factory1");
    host.Frame();
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 9500);
    Play(10);
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 9490);
}

TEST_F(TimeBoostOfflineTest, AWatchedBoostIsSavedAtOnceAndAnEraseStartsWithoutStock) {
    Store(3, 0, 0.0);
    Start();
    boost().OnVideoWatched();
    EXPECT_EQ(host.prefs().GetInt("TimeBoostOffline"), 14400) << "no coin change was needed";
    SaveManager::In->DeleteSave();
    host.Frames(2);
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 0);
    Income::In->ChangeCoins(1.0);
    EXPECT_EQ(host.prefs().GetInt("TimeBoostOffline"), 0);
}

TEST_F(TimeBoostOfflineTest, ARestoredStockNearTheCapKeepsTheControlLocked) {
    Store(3, 80000, 0.0);
    Start();
    EXPECT_FALSE(boost().buttonBoost->interactable);
    Restart();
    host.Frame();
    EXPECT_FALSE(TimeBoostOffline::In->buttonBoost->interactable);
}

TEST_F(TimeBoostOfflineTest, ALockedControlOpensAgainOnceTheStockRunsBelowTwentyHours) {
    Store(3, 70000, 0.0);
    Start();
    boost().OnVideoWatched();
    ASSERT_FALSE(boost().buttonBoost->interactable);
    host.clock().Advance(84400.0 - 72000.0);
    host.Frame();
    EXPECT_FALSE(boost().buttonBoost->interactable) << "72000 s left: another 4 h would pass 24 h";
    host.clock().Advance(1.0);
    host.Frame();
    EXPECT_TRUE(boost().buttonBoost->interactable);
}

// The rule: the stock runs down only as the clock moves forward. A clock set back adds nothing
// and takes nothing; the countdown goes on from what was left when the move was seen.
TEST_F(TimeBoostOfflineTest, AClockSetBackNeverAddsBoostTime) {
    Store(2, 14400, 0);
    Start();
    Play(100);
    ASSERT_EQ(TimeBoostOffline::TotalSecons, 14300);
    // In play: ten hours back.
    host.clock().Advance(-36000.0);
    host.Frame();
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 14300);
    Play(60);
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 14240) << "counts on from the new time";
    // Back while in the background, short and long.
    host.Background(-100.0);
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 14240);
    host.Background(-36000.0);
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 14240);
    // A video on top still adds its four hours, and no more.
    boost().OnVideoWatched();
    host.clock().Advance(-36000.0);
    host.Frame();
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 14240 + 14400);
    // Back between a quit and the next start.
    host.engine().ApplicationQuit();
    host.clock().Advance(-36000.0);
    Restart();
    host.Frame();
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 14240 + 14400);
    EXPECT_EQ(host.prefs().GetInt("TimeBoostOffline"), 14240 + 14400);
}

}  // namespace
}  // namespace quillow
