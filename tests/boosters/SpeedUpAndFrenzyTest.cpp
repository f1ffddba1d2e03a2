/*
 * Checks buying by holding a control, the speed-up button with its frenzy effect, and the hint
 * that explains the button. Each scene test starts from world 0 after one frame, then presses
 * controls through the host and lets frames pass; purchases show up in a track's CurrentUpdate.
 * Frame length matters for the hold, because the repeat is checked once a frame. The frenzy and
 * the button's pulse are both timed from the latest tap.
 */
#include <gtest/gtest.h>

#include "ads/LogCapture.h"
#include "boosters/FrenzyEffect.h"
#include "boosters/HurryHint.h"
#include "boosters/OtherUpdateBehaviorUpSpeed.h"
#include "core/Income.h"
#include "core/OtherUpdateBehavior.h"
#include "farm/SetupWorld.h"
#include "helpers/WorldFixture.h"
#include "panels/QuillowTutorial.h"
#include "platform/Input.h"
#include "services/StatisticsManager.h"

namespace quillow {
namespace {

class SpeedUpAndFrenzyTest : public WorldFixture {
  protected:
    void SetUp() override {
        Load(0);
        host.Frame();
    }
    // The profit control with the speed-up's hold-to-repeat in place of its own.
    GameObject& SpeedUpControl() {
        GameObject& control = Control("PROFIT");
        // The usual repeat is switched off first; with both active, one press could buy through
        // each of them.
        control.GetComponent<OtherUpdateBehavior>()->SetEnabled(false);
        control.AddComponent<OtherUpdateBehaviorUpSpeed>();
        // Far more than a few upgrades cost, so money does not limit how many are bought.
        game().coins = 1e12;
        Income::In->OutputProcessing();
        return control;
    }
};

TEST_F(SpeedUpAndFrenzyTest, HoldingAtTenthSecondFramesBuysAtThePressAndAtPointThreeSixAndNine) {
    host.SetFrameSeconds(0.1f);
    GameObject& control = SpeedUpControl();
    host.PointerDown(control);
    // Frame k ends k tenths of a second after the press; the remainder past 0.25 s is dropped.
    const int expected[] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
    // The press buys on frame 1, and the clock passes 0.25 s on frames 3, 6 and 9. If the extra
    // 0.05 s were carried over, the third purchase would already come around frame 5.
    for (int frame = 0; frame < 10; ++frame) {
        host.Frame();
        EXPECT_EQ(Track("PROFIT").CurrentUpdate, expected[frame]) << "frame " << frame + 1;
    }
    host.PointerUp(control);
    // Half a second is twice the repeat interval, so a hold that survived the release would buy
    // again here.
    host.Frames(5);
    EXPECT_EQ(Track("PROFIT").CurrentUpdate, 4);
}

TEST_F(SpeedUpAndFrenzyTest, AShortTapBuysOnceAndTwoPressesWithinAQuarterSecondBuyTwice) {
    host.SetFrameSeconds(0.1f);
    GameObject& control = SpeedUpControl();
    host.Tap(control);
    host.Frames(3);
    EXPECT_EQ(Track("PROFIT").CurrentUpdate, 1);
    // Releasing restarts the repeat clock, so the second press buys at once and nothing more.
    host.PointerDown(control);
    host.Frame();
    host.PointerUp(control);
    host.Frame();
    host.PointerDown(control);
    host.Frame();
    host.PointerUp(control);
    // The two presses are 0.2 s apart, less than the repeat interval. These last 0.3 s would
    // reveal a repeat still running; the total of 3 is the first tap and one for each press.
    host.Frames(3);
    EXPECT_EQ(Track("PROFIT").CurrentUpdate, 3);
}

TEST_F(SpeedUpAndFrenzyTest, TheSpeedUpControlCountsEveryWorkerAndLightsTheFrenzyForAWhile) {
    for (int i = 0; i < 4; ++i) {
        // The balance is topped up before each tap, so the price of the worker before does not
        // stop the next one.
        game().coins = 1e12;
        Income::In->OutputProcessing();
        host.Tap(Control("WORKER"));
    }
    // One worker is there from the start and four are bought. The sums below count on 5 for each
    // tap.
    ASSERT_EQ(GameManager::In->SetupWorld->Workers.size(), 5u);
    const double before = StatisticsManager::Instance->ValueOf("Speed Up Workers");
    auto* bloom = scene().FindObjectOfType<BloomOptimized>();
    auto* blur = scene().FindObjectOfType<BlurOptimized>();
    ASSERT_NE(bloom, nullptr);
    ASSERT_NE(blur, nullptr);
    EXPECT_FALSE(bloom->enabled());
    EXPECT_FALSE(blur->enabled());

    host.Tap(Find("ButtonSpeedUp"));
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Speed Up Workers"), before + 5.0);
    EXPECT_EQ(CountSound("AccelerationWorkers"), 1);
    EXPECT_TRUE(bloom->enabled());
    EXPECT_TRUE(blur->enabled());
    // A second tap keeps the frenzy going from then on.
    host.RunSeconds(2.0);
    host.Tap(Find("ButtonSpeedUp"));
    // This is 4 s after the first tap but 2 s after the second.
    host.RunSeconds(2.0);
    EXPECT_TRUE(bloom->enabled());
    // Now 3.5 s after the second tap the effects are off. Timed from the first tap alone, they
    // would have ended before the check at 4 s.
    host.RunSeconds(1.5);
    EXPECT_FALSE(bloom->enabled());
    EXPECT_FALSE(blur->enabled());
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Speed Up Workers"), before + 10.0);
}

TEST_F(SpeedUpAndFrenzyTest, EveryCropTakesATapAtItsMiddleBesideTheSpeedUpAndBoosterButtons) {
    Find("Workers").SetActive(false);
    // All four booster buttons are shown at once, which is more than the rotation ever offers, to
    // cover as much of the field as they can.
    for (const char* booster : {"BoosterProfit", "BoosterSpeed", "BoosterGrow", "BoosterTruck"}) {
        Find(booster).SetActive(true);
    }
    ASSERT_TRUE(Find("ButtonSpeedUp").activeInHierarchy());
    for (int i = 0; i < GameData::kCellCount; ++i) {
        // The ray must hit the cell itself, so a button lying over its middle would fail here with
        // the cell's number.
        EXPECT_EQ(Input::RaycastTarget(scene(), Cell(i).position()), &Cell(i)) << "Cell" << i;
    }
}

TEST(FrenzyEffectTest, ACameraWithoutItsEffectsIsReportedOnceAndSwitchingIsHarmless) {
    HeadlessHost host;
    host.engine().RegisterScene("Bare", [](Scene& scene) {
        scene.CreateObject("Camera")->AddComponent<Camera>();
        scene.CreateObject("Frenzy")->AddComponent<FrenzyEffect>();
    });
    // Capturing begins before the scene loads, so that messages written while loading are counted
    // as well.
    LogCapture log;
    host.engine().LoadScene("Bare");
    // Several frames pass so that a message repeated on each frame would push the count above 1.
    host.Frames(3);
    EXPECT_EQ(log.CountContaining("add the bloom effect"), 1u);
    EXPECT_EQ(log.CountContaining("add the blur effect"), 1u);
    // Neither effect exists in this scene, so both calls have to cope with nothing to switch.
    FrenzyEffect::Instance->Enable();
    FrenzyEffect::Instance->Disable();
    host.engine().UnloadScene();
    // The shared pointer must not outlive the scene that owned the component.
    EXPECT_EQ(FrenzyEffect::Instance, nullptr);
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

// Uses the same world and controls under a name of its own.
class HurryHintTest : public SpeedUpAndFrenzyTest {};

TEST_F(HurryHintTest, TheHintShowsAfterTheGuideUntilTheFirstTapAndTheControlPulsesMeanwhile) {
    GameObject& hurry = Find("ButtonSpeedUp");
    EXPECT_FALSE(Find("ButtonSpeedUp/Hint").activeInHierarchy()) << "the guide speaks first";
    // The guide is marked as finished directly instead of being played through; the hint follows
    // on the next frame.
    scene().FindObjectOfType<QuillowTutorial>()->step = QuillowTutorial::kDone;
    host.Frame();
    EXPECT_TRUE(Find("ButtonSpeedUp/Hint").activeInHierarchy()) << "then the farm explains it";
    Animator& pulse = *hurry.GetComponent<Animator>();
    EXPECT_EQ(pulse.currentState, "");

    host.Tap(hurry);
    EXPECT_FALSE(Find("ButtonSpeedUp/Hint").activeInHierarchy());
    // The tap is remembered in the preferences, which is what keeps the hint away after the
    // restart below.
    EXPECT_EQ(host.prefs().GetInt(HurryHint::kSeenKey), 1);
    EXPECT_EQ(pulse.currentState, "Pulse");
    host.RunSeconds(2.0);
    host.Tap(hurry);
    host.RunSeconds(2.0);
    EXPECT_EQ(pulse.currentState, "Pulse") << "a second tap keeps it going";
    host.RunSeconds(1.5);
    EXPECT_EQ(pulse.currentState, "") << "rests once the frenzy of the latest tap is over";

    // The guide is set to finished again after the restart, so an unfinished guide cannot be the
    // reason the hint stays hidden.
    Restart();
    host.Frame();
    scene().FindObjectOfType<QuillowTutorial>()->step = QuillowTutorial::kDone;
    host.Frame();
    EXPECT_FALSE(Find("ButtonSpeedUp/Hint").activeInHierarchy()) << "once seen, never again";
}

}  // namespace
}  // namespace quillow
