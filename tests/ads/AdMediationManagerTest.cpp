/*
 * Checks how the ad adapter passes calls to the ad service and how it reacts to the service's
 * events, above all by pausing and resuming the music around a video. Each test sets the outcome
 * the host's ad service should play, asks for a video, then steps frames and compares the recorded
 * calls, delivered events and audio state. Events arrive one a frame, so the tests can look at the
 * state between two of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/AdMediationManager.h"
#include "ads/LogCapture.h"
#include "ads/VideoFixture.h"
#include "services/AudioSource.h"

namespace quillow {
namespace {

constexpr int kMusic = 1;

class AdMediationManagerTest : public VideoFixture {
  protected:
    // Counts how often the looping music was started, not whether it plays now. Pausing and
    // resuming leave the count alone and a restart adds one, which is how the tests tell the two
    // apart.
    int MusicLoops() const {
        int n = 0;
        for (const auto& play : host.audio.plays) {
            n += play.source == kMusic && play.loop && play.clip == "Music" ? 1 : 0;
        }
        return n;
    }
    bool MusicPaused() { return host.audio.paused[kMusic]; }
};

TEST_F(AdMediationManagerTest,
       FirstRunStartsTheServiceWithTheKeyAndLoadsAnInterstitialFiveSecondsOn) {
    // Comparing the whole list also proves the order and that nothing else was called.
    EXPECT_EQ(host.ads.calls,
              (std::vector<std::string>{"Init 4a7c0f36 RewardedVideo Interstitial Offerwall Banner",
                                        "ValidateIntegration", "SetEvents"}));
    // 4.9 s and then 5.1 s lie on either side of the five-second delay; the further ten seconds
    // show that the load is not repeated.
    host.RunSeconds(4.9);
    EXPECT_EQ(std::count(host.ads.calls.begin(), host.ads.calls.end(), "LoadInterstitial"), 0);
    host.RunSeconds(0.2);
    EXPECT_EQ(std::count(host.ads.calls.begin(), host.ads.calls.end(), "LoadInterstitial"), 1);
    host.RunSeconds(10.0);
    EXPECT_EQ(std::count(host.ads.calls.begin(), host.ads.calls.end(), "LoadInterstitial"), 1);
}

TEST_F(AdMediationManagerTest, AVideoPausesTheMusicWhenItOpensAndResumesItAfterTheClose) {
    LogCapture log;
    ASSERT_EQ(MusicLoops(), 1);
    OpenLevelUpPanel(500);
    host.ads.outcome = VideoOutcome::Closed;
    host.Tap(VideoControl("PanelBonusLvlUp"));
    EXPECT_TRUE(host.ads.delivered.empty()) << "nothing arrives inside the show call's frame";

    host.Frame();
    ASSERT_EQ(host.ads.delivered, (std::vector<std::string>{"Opened"}));
    EXPECT_TRUE(MusicPaused());
    host.Frame();
    ASSERT_EQ(host.ads.delivered.back(), "Started");
    EXPECT_TRUE(log.Has("RewardedVideoAdStartedEvent------------------------"));
    EXPECT_TRUE(MusicPaused());
    host.Frame();
    ASSERT_EQ(host.ads.delivered.back(), "Closed");
    // The close reached the video flow (its grace runs) and the music plays on, un-muted.
    EXPECT_EQ(ads().requests.back().ending, AdsManager::Ending::Closing);
    EXPECT_FALSE(MusicPaused());
    EXPECT_FALSE(host.audio.muted[kMusic]);
    EXPECT_EQ(MusicLoops(), 1) << "music that still plays is resumed, not restarted";
    // A second is enough for the grace after the close to run out, after which the free amount of
    // 500 is offered.
    host.RunSeconds(1.0);
    EXPECT_DOUBLE_EQ(rewardPanel().rewardCoins, 500.0);
}

TEST_F(AdMediationManagerTest, TheCloseRestartsMusicThatHadStopped) {
    // With the music stopped beforehand, the close has nothing to resume, so a second looping
    // start is expected beside the one from the scene's beginning.
    scene().Find("Music")->GetComponent<AudioSource>()->Stop();
    host.ads.outcome = VideoOutcome::Watched;
    ads().ShowRewardedVideo(VideoType::ReloadBoosters);
    PlayOut();
    EXPECT_EQ(MusicLoops(), 2);
    EXPECT_FALSE(MusicPaused());
}

TEST_F(AdMediationManagerTest, AVideoThatFailsToShowNeverTouchesTheMusic) {
    host.ads.outcome = VideoOutcome::Failed;
    ads().ShowRewardedVideo(VideoType::LevelUp);
    // Checked on each frame, since a pause undone a frame later would not show at the end.
    for (int i = 0; i < 5; ++i) {
        host.Frame();
        EXPECT_FALSE(MusicPaused()) << "frame " << i;
    }
    EXPECT_EQ(host.ads.delivered, (std::vector<std::string>{"ShowFailed"}));
    EXPECT_EQ(MusicLoops(), 1);
}

TEST_F(AdMediationManagerTest, ABannerLoadFailureLogsOneLineWithCodeAndDescription) {
    LogCapture log;
    host.ads.FailBannerLoad(AdError{606, "No fill"});
    host.Frames(2);
    EXPECT_TRUE(log.Has("OnBannerAdLoadFailedEvent------606------No fill------------"));
}

TEST_F(AdMediationManagerTest, PauseAndResumeAreForwardedToTheService) {
    // Drops the start-up calls so that the exact comparison sees only what going to the background
    // and back caused.
    host.ads.calls.clear();
    host.Background(30.0);
    EXPECT_EQ(host.ads.calls, (std::vector<std::string>{"Pause", "Resume"}));
}

TEST_F(AdMediationManagerTest, TheServiceStopsCallingAnAdapterWhoseSceneIsGone) {
    ads().ShowRewardedVideo(VideoType::LevelUp);
    // One frame lets the video begin, so the scene goes away with events still queued.
    host.Frame();
    host.engine().UnloadScene();
    // The rest of the video's events find no handlers instead of a destroyed adapter.
    while (host.ads.HasPendingEvents()) {
        host.ads.Pump();
    }
    // Counts what the service sent, whether or not a handler was left to take it.
    EXPECT_EQ(host.ads.delivered.size(), 5u);
}

TEST(AppKeyTest, OnlyEightLowerCaseHexadecimalCharactersAreAKey) {
    EXPECT_TRUE(AdMediationManager::IsValidAppKey("4a7c0f36"));
    // Upper case, one character short, one too many, and a letter beyond f each break a different
    // part of the rule.
    for (const char* bad : {"4A7C0F36", "4a7c0f3", "4a7c0f366", "4a7c0g36", ""}) {
        EXPECT_FALSE(AdMediationManager::IsValidAppKey(bad)) << bad;
    }
}

}  // namespace
}  // namespace quillow
