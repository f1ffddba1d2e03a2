/*
 * Checks what a player is offered for time spent away, after a cold start and after a return from
 * the background. Store writes a save whose last-written time is set relative to the host's clock,
 * so each test picks the time away exactly. Loading that save then fills the offline panel, and
 * the tests compare its amounts, texts and visibility. The save has to be written before the scene
 * loads.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/NumberSystem.h"
#include "helpers/WorldFixture.h"
#include "panels/UIGetBonusCoins.h"
#include "persistence/TimeBoostOffline.h"

namespace quillow {
namespace {

class OfflineEarningsTest : public WorldFixture {
  protected:
    // A save of world 0 at `level` with the given rate, last written `away` seconds ago.
    void Store(int level, const std::string& rate, double away, int boostSeconds = 0) {
        // The balance, experience and rate are stored as text, while the level and the boost
        // seconds are stored as integers.
        host.prefs().SetString("0Coins", "5");
        host.prefs().SetInt("0Lvl", level);
        host.prefs().SetString("0Exp", "0");
        host.prefs().SetString("OfflineEarningsOneSecond", rate);
        host.prefs().SetInt("TimeBoostOffline", boostSeconds);
        // A negative `away` puts the last save in the future, which is how a clock set back is
        // imitated.
        host.prefs().SetString("QuitTime",
                               std::to_string(host.clock().Now().AddSeconds(-away).ToPacked()));
    }
    void Start() {
        Load(0);
        host.Frame();
        // Switched off so that the workers' own earnings stay out of the exact amounts compared
        // later.
        Find("Workers").SetActive(false);
    }
    UIGetBonusCoins& offline() {
        return *game().panelOfflineEarnings->GetComponent<UIGetBonusCoins>();
    }
    GameObject& panel() { return Find("PanelOfflineEarnings"); }
};

struct AwayCase {
    double away;
    int boost;  // stored offline boost seconds
    double free;
    const char* time;
    int window;        // minutes
    const char* paid;  // the note beside the time away, or empty when it is not shown
};

// The window caps the paid seconds, not the time displayed. With no boost, 93784 s counts as 36000
// s and pays 36000 x 6 = 216000. A single boost second widens the window to 72000 s, so 50000 s is
// paid in full as 300000. The pair 36000 and 36001 pays the same, and only the second shows the
// note.
TEST_F(OfflineEarningsTest, TheTimeAwayEarnsUpToTenHoursOrTwentyWithBoostTimeLeft) {
    // Rate 30: each counted second pays 30 / 10 x 2 = 6.
    const AwayCase cases[] = {
        {100, 0, 600, "0d : 0h : 1m : 40s", 600, ""},
        {93784, 0, 216000, "1d : 2h : 3m : 4s", 600, "paid for 10 h"},
        {36000, 0, 216000, "0d : 10h : 0m : 0s", 600, ""},
        {36001, 0, 216000, "0d : 10h : 0m : 1s", 600, "paid for 10 h"},
        {50000, 1, 300000, "0d : 13h : 53m : 20s", 1200, ""},
        {72000, 3600, 432000, "0d : 20h : 0m : 0s", 1200, ""},
        {80000, 3600, 432000, "0d : 22h : 13m : 20s", 1200, "paid for 20 h"},
        // A clock set back since the save: nothing is offered.
        {-1000, 0, 0, "0d : 0h : 0m : 0s", 600, ""},
    };
    for (const AwayCase& c : cases) {
        Store(2, "30", c.away, c.boost);
        Restart(0);
        host.Frame();
        EXPECT_EQ(offline().FreeCoins, c.free) << c.away;
        // Collecting through an ad pays five times the free amount, and both buttons must show the
        // same figures as the fields.
        EXPECT_EQ(offline().AdsCoins, 5.0 * c.free) << c.away;
        EXPECT_EQ(TextOf("PanelOfflineEarnings/Window/buttonFreeCollect/FreeButton"),
                  NumberSystem::Output(c.free))
            << c.away;
        EXPECT_EQ(TextOf("PanelOfflineEarnings/Window/buttonAdsCollect/AdsButton"),
                  NumberSystem::Output(5.0 * c.free))
            << c.away;
        EXPECT_EQ(TextOf("TextOfflineTime"), c.time) << c.away;
        EXPECT_EQ(game().OfflineTime, c.window) << c.away;
        const GameObject& paid = Find("PanelOfflineEarnings/Window/TextPaidWindow");
        EXPECT_EQ(paid.activeSelf(), *c.paid != '\0') << c.away;
        if (*c.paid != '\0') {
            EXPECT_EQ(paid.GetComponent<Text>()->text, c.paid) << c.away;
        }
        EXPECT_TRUE(panel().activeSelf()) << "a cold start in world 0 above level 1 shows it";
    }
}

TEST_F(OfflineEarningsTest, ABackwardsClockOffersNothingTakesNothingAndSavesTheTimeAsUsual) {
    Store(2, "30", -5000, 4000);
    Start();
    ASSERT_TRUE(panel().activeSelf());
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 4000) << "no time away is taken off the boost";
    host.Tap(Find("PanelOfflineEarnings/Window/buttonFreeCollect"));
    host.Tap(Find("PanelReward"));
    // Gives the reward panel time to close after the tap before its state and the balance are
    // read.
    host.RunSeconds(2.5);
    EXPECT_FALSE(Find("PanelReward").activeSelf());
    EXPECT_EQ(game().coins, 5.0);
    // The future time from the save has been replaced by the present one, so the next absence is
    // measured from now.
    EXPECT_EQ(host.prefs().GetString("QuitTime"), std::to_string(host.clock().Now().ToPacked()));
}

TEST_F(OfflineEarningsTest, NothingAtLevelOne) {
    // Above level 1 the same 5000 s would pay 30000, so the level alone explains the empty offer.
    Store(1, "30", 5000, 3000);
    Start();
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_EQ(offline().FreeCoins, 0.0);
    EXPECT_EQ(TextOf("TextOfflineTime"), "");
    EXPECT_EQ(TimeBoostOffline::TotalSecons, 0) << "the stored boost is not restored either";
    // Well past the 180 s a return needs, so here too only the level keeps the panel closed.
    host.Background(600);
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_EQ(offline().FreeCoins, 0.0);
}

struct ResumeCase {
    double away;
    const char* rate;
    bool shown;
};

TEST_F(OfflineEarningsTest, AReturnFromTheBackgroundOffersTheTimeAwayFrom180Seconds) {
    // One second short of the limit, exactly on it, and a long absence with a rate of zero, which
    // has nothing to offer.
    const ResumeCase cases[] = {{179, "30", false}, {180, "30", true}, {3600, "0", false}};
    for (const ResumeCase& c : cases) {
        Store(3, c.rate, 10);
        Restart(0);
        host.Frame();
        Find("Workers").SetActive(false);
        ASSERT_TRUE(panel().activeSelf());
        // The cold start has already opened the panel, so it is closed by hand; if it is open
        // later, the return opened it.
        panel().SetActive(false);
        // When nothing is offered, the amount from the cold start must remain: 10 s x 6 = 60 in
        // the first case.
        const double before = offline().FreeCoins;
        host.Background(c.away);
        EXPECT_EQ(panel().activeSelf(), c.shown) << c.away;
        EXPECT_EQ(offline().FreeCoins, c.shown ? c.away * 6.0 : before) << c.away;
        if (c.shown) {
            // Only the 180 s case reaches this line, so the text can be fixed at three minutes.
            EXPECT_EQ(TextOf("TextOfflineTime"), "0d : 0h : 3m : 0s");
        }
    }
}

}  // namespace
}  // namespace quillow
