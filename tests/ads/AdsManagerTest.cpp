/*
 * Checks that a rewarded video is answered exactly once, whatever order its events come in. A
 * table of cases runs the four purposes against four outcomes through one test body, and the
 * single tests cover what a table cannot: two videos in a row, a late reward, overlapping requests
 * and lookup by name. A close does not settle a request at once: a short grace lets a reward that
 * follows it still count. Each test opens a panel or offer, plays the video and reads the reward
 * panel, the counters and the request's recorded ending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>

#include "ads/LogCapture.h"
#include "ads/VideoFixture.h"
#include "persistence/TimeBoostOffline.h"
#include "services/StatisticsManager.h"

namespace quillow {
namespace {

// The test's own list of purposes; it picks how the offer is brought up and which extra checks
// apply.
enum class Purpose { LevelUp, Offline, Booster, TimeBoost };

// One purpose with one outcome and everything expected of it. The name also becomes part of the
// test's name.
struct VideoCase {
    const char* name;
    Purpose purpose;
    VideoOutcome outcome;
    // The amount the reward panel opens with; 0 when it stays closed.
    double reward;
    // True when the reward is expected to count, which includes one that arrives shortly after the
    // close.
    bool videoPath;
    // Compared as text with what AdsManager::EndingName gives for the request.
    const char* ending;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the struct's raw bytes.
void PrintTo(const VideoCase& c, std::ostream* os) {
    *os << c.name;
}

// Level-up bonus 500 (video 1500), offline earnings 200 (video 1000); boosters pay no coins.
const VideoCase kCases[] = {
    {"LevelUpWatched", Purpose::LevelUp, VideoOutcome::Watched, 1500, true, "watched"},
    {"LevelUpClosed", Purpose::LevelUp, VideoOutcome::Closed, 500, false, "closed"},
    {"LevelUpFailed", Purpose::LevelUp, VideoOutcome::Failed, 500, false, "failed"},
    {"LevelUpClosedThenRewarded", Purpose::LevelUp, VideoOutcome::ClosedThenRewarded, 1500, true,
     "watched"},
    {"OfflineWatched", Purpose::Offline, VideoOutcome::Watched, 1000, true, "watched"},
    {"OfflineClosed", Purpose::Offline, VideoOutcome::Closed, 200, false, "closed"},
    {"OfflineFailed", Purpose::Offline, VideoOutcome::Failed, 200, false, "failed"},
    {"OfflineClosedThenRewarded", Purpose::Offline, VideoOutcome::ClosedThenRewarded, 1000, true,
     "watched"},
    {"BoosterWatched", Purpose::Booster, VideoOutcome::Watched, 0, true, "watched"},
    {"BoosterClosed", Purpose::Booster, VideoOutcome::Closed, 0, false, "closed"},
    {"BoosterFailed", Purpose::Booster, VideoOutcome::Failed, 0, false, "failed"},
    {"BoosterClosedThenRewarded", Purpose::Booster, VideoOutcome::ClosedThenRewarded, 0, true,
     "watched"},
    {"TimeBoostWatched", Purpose::TimeBoost, VideoOutcome::Watched, 0, true, "watched"},
    {"TimeBoostClosed", Purpose::TimeBoost, VideoOutcome::Closed, 0, false, "closed"},
    {"TimeBoostFailed", Purpose::TimeBoost, VideoOutcome::Failed, 0, false, "failed"},
    {"TimeBoostClosedThenRewarded", Purpose::TimeBoost, VideoOutcome::ClosedThenRewarded, 0, true,
     "watched"},
};

class VideoPurposeTest : public VideoFixture, public ::testing::WithParamInterface<VideoCase> {};

// Taps the purpose's real control, so the path from the button to the payment is covered, not just
// the manager. Pointers left null in the switch turn off the checks that do not apply.
TEST_P(VideoPurposeTest, PaysTheVideoOrTheFreeAmountOnceAndHidesThePanel) {
    const VideoCase& c = GetParam();
    GameObject* panel = nullptr;
    GameObject* control = nullptr;
    GameObject* booster = nullptr;
    switch (c.purpose) {
        case Purpose::LevelUp:
            panel = OpenLevelUpPanel(500).gameObject;
            control = &VideoControl("PanelBonusLvlUp");
            break;
        case Purpose::Offline:
            panel = OpenOfflinePanel(200).gameObject;
            control = &VideoControl("PanelOfflineEarnings");
            break;
        case Purpose::Booster:
            booster = &OfferNextBooster();
            control = booster->Find("Face");
            break;
        // `panel` stays null here, so the hidden-panel check below does not cover this purpose.
        case Purpose::TimeBoost:
            Find("PanelTimeBoostOffline").SetActive(true);
            control = Find("PanelTimeBoostOffline").FindDescendant("buttonBoost");
            break;
    }
    ASSERT_NE(control, nullptr);
    // Guards the set-up: with a hidden control the test would say nothing about videos.
    ASSERT_TRUE(control->activeInHierarchy());
    // No harvest while the video plays, so the balance shows only what the reward panel credits.
    Find("Workers").SetActive(false);
    const double coinsBefore = game().coins;

    host.ads.outcome = c.outcome;
    host.Tap(*control);
    std::set<double> shown;
    // Looks on every frame and keeps each distinct amount, so a wrong sum or a second payment that
    // is soon replaced still shows up.
    for (int i = 0; i < 120; ++i) {
        host.Frame();
        if (RewardPanelOpen()) {
            shown.insert(rewardPanel().rewardCoins);
        }
    }

    // The reward panel only ever showed the one amount, so the request was answered once.
    if (c.reward > 0) {
        EXPECT_EQ(shown, (std::set<double>{c.reward}));
    } else {
        EXPECT_TRUE(shown.empty());
    }
    if (panel != nullptr) {
        EXPECT_FALSE(panel->activeSelf());
    }
    // A close followed by its reward counts as one watched video; a plain close or a failure
    // counts as none.
    EXPECT_EQ(CountEvent("VideoTotal"), c.videoPath ? 1 : 0);
    EXPECT_EQ(CountEvent("LevelUpVideoWatched"),
              c.purpose == Purpose::LevelUp && c.videoPath ? 1 : 0);
    EXPECT_EQ(CountEvent("OfflineEarningsVideoWatched"),
              c.purpose == Purpose::Offline && c.videoPath ? 1 : 0);
    EXPECT_EQ(CountSound("OnVideoWatched"), c.videoPath ? 1 : 0);
    // Only the video's amount is entered in this statistic: 1000 when watched, while the free 200
    // leaves it at 0.
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Offline Earningns"),
              c.purpose == Purpose::Offline && c.videoPath ? 1000.0 : 0.0);
    // The flag must be down again once the request is settled, or it would carry over into the
    // next one.
    EXPECT_FALSE(ads().lookedVideo);
    ASSERT_EQ(ads().requests.size(), 1u);
    EXPECT_STREQ(AdsManager::EndingName(ads().requests[0].ending), c.ending);

    if (c.purpose == Purpose::TimeBoost) {
        // Four hours a watched video; a missed one leaves the stock and the control as they were.
        EXPECT_EQ(TimeBoostOffline::ClosedSeconds, c.videoPath ? 14400 : 0);
        EXPECT_EQ(CountEvent("VideoTimeBoostOffline"), c.videoPath ? 1 : 0);
        EXPECT_TRUE(control->GetComponent<Button>()->interactable);
    }
    if (booster != nullptr) {
        // A missed video leaves the offer running, so the player may try again.
        EXPECT_TRUE(booster->activeSelf());
        // Only a counted video starts the booster; otherwise its offer timer is still running.
        EXPECT_EQ(TimerOf(*booster).state,
                  c.videoPath ? Timer::State::Activated : Timer::State::Timer);
        EXPECT_EQ(StatisticsManager::Instance->ValueOf("Boost Consumed"), c.videoPath ? 1.0 : 0.0);
    }

    // Nothing is credited until the player taps the reward panel.
    EXPECT_EQ(game().coins, coinsBefore);
    if (c.reward > 0) {
        // The three seconds give the coins time to reach the balance. For LevelUpWatched it must
        // then be exactly 1500 higher, with the harvest switched off above.
        host.Tap(Find("PanelReward"));
        host.RunSeconds(3.0);
        EXPECT_DOUBLE_EQ(game().coins, coinsBefore + c.reward);
    }
}

// The generator returns the case's name, so a failure reads as LevelUpClosed and not as an index.
// GoogleTest wants these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EachPurposeAndOutcome, VideoPurposeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class AdsManagerTest : public VideoFixture {};

// Looks for state left over from the first video: if its reward were remembered, the early close
// of the second would be paid as watched.
TEST_F(AdsManagerTest, AfterARewardThatFollowedItsCloseTheNextEarlyCloseStillPaysTheFreeAmount) {
    OpenLevelUpPanel(500);
    Watch(VideoOutcome::ClosedThenRewarded, VideoControl("PanelBonusLvlUp"));
    EXPECT_DOUBLE_EQ(rewardPanel().rewardCoins, 1500.0);
    host.Tap(Find("PanelReward"));
    host.RunSeconds(3.0);

    // A different bonus, 700 instead of 500, tells the second payment from the first.
    OpenLevelUpPanel(700);
    Watch(VideoOutcome::Closed, VideoControl("PanelBonusLvlUp"));
    EXPECT_TRUE(RewardPanelOpen());
    EXPECT_DOUBLE_EQ(rewardPanel().rewardCoins, 700.0);
    EXPECT_FALSE(Find("PanelBonusLvlUp").activeSelf());
}

TEST_F(AdsManagerTest, ARewardLaterThanTheGraceIsIgnoredAndLogged) {
    LogCapture log;
    OpenLevelUpPanel(500);
    // Each event comes a frame after the one before: 0.6 s, longer than the half-second grace.
    host.SetFrameSeconds(0.6f);
    Watch(VideoOutcome::ClosedThenRewarded, VideoControl("PanelBonusLvlUp"));
    // The grace ended before the reward came, so the free 500 was already given and must not turn
    // into the video's 1500. The late event is kept in the request's list and logged, not dropped
    // silently.
    EXPECT_DOUBLE_EQ(rewardPanel().rewardCoins, 500.0);
    EXPECT_EQ(CountEvent("VideoTotal"), 0);
    EXPECT_FALSE(ads().lookedVideo);
    ASSERT_EQ(ads().requests.size(), 1u);
    EXPECT_EQ(ads().requests[0].ending, AdsManager::Ending::Closed);
    EXPECT_EQ(ads().requests[0].ignoredEvents, (std::vector<std::string>{"rewarded"}));
    EXPECT_EQ(log.CountContaining("rewarded ignored"), 1u);
}

// Both videos' events go to the latest request. The first video's reward therefore pays the
// offline 1000, and the level-up request gets nothing.
TEST_F(AdsManagerTest, ASecondRequestBeforeTheFirstsEventsTakesEveryEventAndIsPaidOnce) {
    // Kept by reference because this panel is checked again after both videos have played.
    auto& levelUp = OpenLevelUpPanel(500);
    OpenOfflinePanel(200);
    host.ads.outcome = VideoOutcome::Watched;
    ads().OnClick_ShowRewardedVideo("LevelUp");
    ads().OnClick_ShowRewardedVideo("OfflineEarnings");
    EXPECT_EQ(ads().currentVideoType, VideoType::OfflineEarnings);
    PlayOut();

    EXPECT_DOUBLE_EQ(rewardPanel().rewardCoins, 1000.0);
    EXPECT_FALSE(Find("PanelOfflineEarnings").activeSelf());
    // The level-up panel is still there to be collected for free.
    EXPECT_TRUE(levelUp.gameObject->activeSelf());
    EXPECT_EQ(CountEvent("VideoTotal"), 1);
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Offline Earningns"), 1000.0);
    ASSERT_EQ(ads().requests.size(), 2u);
    // The first request is closed as superseded when the second begins, so it cannot be paid
    // later.
    EXPECT_EQ(ads().requests[0].ending, AdsManager::Ending::Superseded);
    EXPECT_EQ(ads().requests[1].ending, AdsManager::Ending::Watched);
    // The second video's reward and close came for a request already answered.
    EXPECT_EQ(ads().requests[1].ignoredEvents, (std::vector<std::string>{"rewarded", "closed"}));
    EXPECT_FALSE(ads().lookedVideo);
}

TEST_F(AdsManagerTest, APurposeIsReadByNameIgnoringCaseAndAnUnknownNameRequestsNothing) {
    // An unknown name must leave no trace: neither a request on record nor a call to the service.
    ads().OnClick_ShowRewardedVideo("NoSuchPurpose");
    EXPECT_TRUE(ads().requests.empty());
    EXPECT_EQ(std::count(host.ads.calls.begin(), host.ads.calls.end(), "ShowRewardedVideo"), 0);

    // All lower case on purpose, unlike the enumerator's spelling, to show that case is ignored.
    ads().OnClick_ShowRewardedVideo("timeboostoffline");
    EXPECT_EQ(ads().currentVideoType, VideoType::TimeBoostOffline);
    EXPECT_EQ(std::count(host.ads.calls.begin(), host.ads.calls.end(), "ShowRewardedVideo"), 1);
}

TEST_F(AdsManagerTest, ADroneVideoHidesTheDronePanelOnEveryOutcome) {
    // The test makes its own panel and assigns it to the game, so it is this object that the
    // manager must hide.
    GameObject* dronePanel = scene().CreateObject("PanelDron");
    game().panelDron = dronePanel;
    for (VideoOutcome outcome :
         {VideoOutcome::Watched, VideoOutcome::Closed, VideoOutcome::Failed}) {
        // The previous outcome hid the panel; without showing it again the later rounds would pass
        // without testing anything.
        dronePanel->SetActive(true);
        host.ads.outcome = outcome;
        ads().ShowRewardedVideo(VideoType::Drone);
        PlayOut();
        EXPECT_FALSE(dronePanel->activeSelf()) << static_cast<int>(outcome);
    }
}

}  // namespace
}  // namespace quillow
