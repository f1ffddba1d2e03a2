/*
 * Follows a booster's Timer through its three states: WaitingToActivate when idle, Timer while the
 * offer counts down, and Activated while the effect runs. A watched video moves the selected timer
 * to Activated; a countdown below zero returns it to idle and hides the button. The end is noticed
 * one frame after the time drops below zero, which several tests depend on. Offers come from
 * BoostersManager, and video answers are played through the host's ads.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/VideoFixture.h"
#include "boosters/BoosterTruckSpeed.h"

namespace quillow {
namespace {

// Both parts are rounded down, so 75.4 gives 1 and 15, and minutes do not roll over into hours:
// 6000 s is "100:00". Just below zero, rounding down gives -1 for each part, hence "-01:-01"; a
// running effect shows this for its last frame.
TEST(FloatToTimeTest, MinutesAndSecondsOfAtLeastTwoDigitsEach) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {75.4f, "01:15"},    {9.99f, "00:09"},    {3600.0f, "60:00"},
        {6000.0f, "100:00"}, {-0.02f, "-01:-01"}, {0.0f, "00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Timer::FloatToTime(c.seconds), c.text) << c.seconds;
    }
}

class TimerTest : public VideoFixture {
  protected:
    // Offers the next booster and watches its video; returns the activated button.
    GameObject& ActivateNextBooster() {
        GameObject& booster = OfferNextBooster();
        Watch(VideoOutcome::Watched, *booster.Find("Face"));
        return booster;
    }
    // The path is looked up below the booster's own button, and the object found must exist and
    // carry an Image.
    Image& ImageAt(GameObject& booster, const std::string& path) {
        return *booster.Find(path)->GetComponent<Image>();
    }
};

TEST_F(TimerTest, AnOfferShowsItsNameAndRingsAndEndsTheFrameAfterItsWindowRunsOut) {
    host.SetFrameSeconds(0.3f);
    for (GameObject* o : BoostersManager::In->buttonsBoosters) {
        TimerOf(*o).durationPossibleActivation = 1.0f;
    }
    GameObject& booster = OfferNextBooster();
    Timer& timer = TimerOf(booster);
    // Which booster comes first varies, so the expected label is chosen by the name of the one
    // offered.
    const std::string expectedName = booster.name == "BoosterProfit"  ? "x2 PROFIT"
                                     : booster.name == "BoosterSpeed" ? "x2 SPEED"
                                                                      : "100% CROPS GROWN";
    EXPECT_EQ(timer.timerText->text, expectedName);
    EXPECT_TRUE(timer.advertisingBadge->enabled());
    EXPECT_TRUE(timer.RayImage->enabled());
    EXPECT_TRUE(timer.GrowButton->enabled());
    EXPECT_TRUE(timer.circleFillBar->enabled());
    EXPECT_TRUE(booster.Find("Face")->GetComponent<Button>()->enabled());

    // 1 s at 0.3 s a frame: 0.7, 0.4, 0.1, then -0.2 with the ring just below 0.
    const float rings[] = {0.7f, 0.4f, 0.1f, -0.2f};
    // The ring shows the time left divided by the window, which for a window of 1 s is the time
    // left itself. It is not held at 0, and the offer is still open on the frame that goes below.
    for (float ring : rings) {
        host.Frame();
        EXPECT_NEAR(timer.circleFillBar->fillAmount, ring, 1e-5f);
        EXPECT_EQ(timer.state, Timer::State::Timer);
        EXPECT_TRUE(booster.activeSelf());
    }
    // The fifth frame finds the time already below zero and closes the offer.
    host.Frame();
    EXPECT_EQ(timer.state, Timer::State::WaitingToActivate);
    EXPECT_FALSE(booster.activeSelf());
    EXPECT_EQ(timer.timerText->text, expectedName) << "an offer that runs out leaves its name";
}

TEST_F(TimerTest, ANinetySecondEffectShowsItsCountdownAndEndsTheFrameAfterGoingBelowZero) {
    for (GameObject* o : BoostersManager::In->buttonsBoosters) {
        TimerOf(*o).effectDuration = 90.0f;
    }
    GameObject& booster = OfferNextBooster();
    Timer& timer = TimerOf(booster);
    host.ads.outcome = VideoOutcome::Watched;
    host.Tap(*booster.Find("Face"));
    // Stepped by hand to stop on the very frame of activation, while the countdown still stands at
    // its full 90 s.
    while (timer.state != Timer::State::Activated) {
        // Ends the loop if the video has finished without starting the effect.
        ASSERT_TRUE(host.ads.HasPendingEvents());
        host.Frame();
    }
    EXPECT_EQ(timer.currentTimer, 90.0f);
    EXPECT_FALSE(timer.advertisingBadge->enabled());
    EXPECT_FALSE(timer.RayImage->enabled());
    EXPECT_FALSE(timer.circleFillBar->enabled());
    EXPECT_FALSE(timer.GrowButton->enabled());
    EXPECT_FALSE(booster.Find("Face")->GetComponent<Button>()->enabled());
    EXPECT_EQ(CountSound("BoosterActivated"), 1);

    host.Frame();
    // One frame at 60 fps leaves about 89.98 s, which rounds down to 89 and reads as 01:29.
    EXPECT_EQ(timer.timerText->text, "01:29");
    EXPECT_NEAR(timer.blackCircleFillBar->fillAmount, 1.0f - 1.0f / (60.0f * 90.0f), 1e-5f);

    // Starts at 1 for the frame already run above.
    int frames = 1;
    while (timer.currentTimer >= 0.0f) {
        host.Frame();
        ++frames;
        ASSERT_LT(frames, 90 * 60 + 10);
    }
    // Subtracting a sixtieth of a second 5400 times gathers rounding error, so zero may be crossed
    // a frame earlier or later.
    EXPECT_NEAR(frames, 90 * 60, 1);
    EXPECT_EQ(timer.state, Timer::State::Activated);
    EXPECT_EQ(timer.timerText->text, Timer::FloatToTime(timer.currentTimer));
    host.Frame();
    EXPECT_EQ(timer.state, Timer::State::WaitingToActivate);
    EXPECT_FALSE(booster.activeSelf());
}

// FinishTimer depends on the state: a running effect starts again at its full length, an open
// offer is cut to 0.01 s, and an idle timer keeps its value.
TEST_F(TimerTest, FinishTimerRestartsAnEffectEndsAnOfferAndLeavesAnIdleTimerAlone) {
    GameObject& booster = ActivateNextBooster();
    Timer& timer = TimerOf(booster);
    host.RunSeconds(10.0);
    timer.FinishTimer();
    EXPECT_EQ(timer.currentTimer, timer.effectDuration);
    EXPECT_EQ(timer.state, Timer::State::Activated);

    timer.FinishTimer();
    // A time below zero makes the next frame end the effect, which gives the idle timer needed for
    // the last case.
    timer.currentTimer = -1.0f;
    host.Frame();
    ASSERT_EQ(timer.state, Timer::State::WaitingToActivate);
    // An arbitrary value that would show whether the idle timer was touched.
    timer.currentTimer = 5.0f;
    timer.FinishTimer();
    EXPECT_EQ(timer.currentTimer, 5.0f);
    EXPECT_EQ(timer.state, Timer::State::WaitingToActivate);

    // Makes the next offer due at once instead of waiting for it.
    BoostersManager::In->time = BoostersManager::In->frequency;
    host.Frame();
    GameObject& next = *BoostersManager::In->objectsBoosters.at(
        std::string(BoosterTypeName(BoostersManager::In->types.at(
            static_cast<size_t>(BoostersManager::In->currentIndexBooster)))));
    Timer& offer = TimerOf(next);
    ASSERT_EQ(offer.state, Timer::State::Timer);
    offer.FinishTimer();
    EXPECT_EQ(offer.currentTimer, 0.01f);
    // 0.01 s is less than a frame of about 0.017 s, so the first frame takes the time below zero
    // and the second closes the offer.
    host.Frames(2);
    EXPECT_EQ(offer.state, Timer::State::WaitingToActivate);
    EXPECT_FALSE(next.activeSelf());
}

TEST_F(TimerTest, ARewardForAnIdleTimerStillStartsItsEffect) {
    GameObject& booster = *BoostersManager::In->buttonsBoosters[0];
    Timer& timer = TimerOf(booster);
    timer.state = Timer::State::WaitingToActivate;
    // Marks this timer as the one that receives the reward, as the video is started directly and
    // no button is tapped.
    timer.SetSelectedBooster();
    host.ads.outcome = VideoOutcome::Watched;
    ads().ShowRewardedVideo(VideoType::ReloadBoosters);
    PlayOut();
    EXPECT_EQ(timer.state, Timer::State::Activated);
}

TEST_F(TimerTest, TheRewardGoesToTheBoosterTappedLast) {
    GameObject& first = OfferNextBooster();
    host.ads.outcome = VideoOutcome::Watched;
    host.Tap(*first.Find("Face"));
    // The truck's button sits where the others do and is drawn over them.
    GameObject& truck = Find("BoosterTruck");
    truck.SetActive(true);
    host.Tap(*truck.Find("Face"));
    PlayOut();
    // The second tap came before the video was answered and replaced the first choice, so the
    // first booster merely keeps its offer open.
    EXPECT_EQ(TimerOf(first).state, Timer::State::Timer);
    EXPECT_EQ(TimerOf(truck).state, Timer::State::Activated);
}

TEST_F(TimerTest, TheTruckBoostersLabelIsNeverWrittenDuringItsOffer) {
    GameObject& truck = Find("BoosterTruck");
    Timer& timer = TimerOf(truck);
    // A label of the test's own, so that any write during the offer would show; the boosters in
    // the rotation put their name there.
    timer.timerText->text = "TRUCK";
    truck.SetActive(true);
    host.RunSeconds(2.0);
    EXPECT_EQ(timer.state, Timer::State::Timer);
    EXPECT_EQ(timer.timerText->text, "TRUCK");
}

TEST_F(TimerTest, AnOfferWhoseVideoIsPlayingDoesNotRunOutBeforeTheAnswer) {
    GameObject& booster = OfferNextBooster();
    Timer& timer = TimerOf(booster);
    timer.currentTimer = 0.02f;  // about one frame of the window left when the player taps
    // The values are kept to show later that the boost has been taken back in full.
    const float speedBefore = game().SpeedBoost;
    const double profitBefore = game().ProfitBoost;
    const float growBefore = game().GrowBoost;
    Watch(VideoOutcome::Watched, *booster.Find("Face"));
    EXPECT_EQ(timer.state, Timer::State::Activated);
    EXPECT_TRUE(booster.activeInHierarchy()) << "the running effect's countdown must be seen";
    // One second more than the effect lasts, enough for it to end and undo its boost.
    host.RunSeconds(timer.effectDuration + 1.0f);
    EXPECT_EQ(game().SpeedBoost, speedBefore);
    EXPECT_EQ(game().ProfitBoost, profitBefore);
    EXPECT_EQ(game().GrowBoost, growBefore);
}

// The countdown goes on without a reward, and the 0.02 s left is little more than one frame, so
// the offer has lapsed by the time Watch returns.
TEST_F(TimerTest, AnOfferWhoseVideoWasClosedEarlyCountsOnAndRunsOut) {
    GameObject& booster = OfferNextBooster();
    Timer& timer = TimerOf(booster);
    timer.currentTimer = 0.02f;
    Watch(VideoOutcome::Closed, *booster.Find("Face"));
    EXPECT_EQ(timer.state, Timer::State::WaitingToActivate);
}

}  // namespace
}  // namespace quillow
