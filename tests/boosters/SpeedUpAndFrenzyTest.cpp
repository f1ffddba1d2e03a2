/*
 * Plays the farm scene through a headless host and checks the hold-to-repeat purchase, the
 * speed-up button with its frenzy, and the hint on that button. The tests act as a player would,
 * by taps, presses and frames, then read the tracks, statistics, preferences and camera effects
 * that result. Time moves only when a test runs frames or seconds, so the order of taps and waits
 * decides each outcome. Effects are checked apart from the frenzy itself, because reduced motion
 * switches off the former and must leave the latter alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ads/LogCapture.h"
#include "boosters/FrenzyEffect.h"
#include "boosters/HurryHint.h"
#include "boosters/OtherUpdateBehaviorUpSpeed.h"
#include "core/Income.h"
#include "core/OtherUpdateBehavior.h"
#include "farm/SetupWorld.h"
#include "helpers/WorldFixture.h"
#include "panels/QuillowTutorial.h"
#include "platform/CameraLook.h"
#include "platform/Comfort.h"
#include "platform/Input.h"
#include "platform/Letterbox.h"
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
        // The control's own OtherUpdateBehavior is disabled first; with both active, one press
        // could be answered twice and the counts below would mean nothing.
        GameObject& control = Control("PROFIT");
        control.GetComponent<OtherUpdateBehavior>()->SetEnabled(false);
        control.AddComponent<OtherUpdateBehaviorUpSpeed>();
        // The balance is written straight to the field, so OutputProcessing is called by hand
        // afterwards. 1e12 keeps cost from limiting the purchases.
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
    // The check follows the frame, so expected[0] is the count at 0.1 s. The clock passes 0.25 s
    // at 0.3 s and restarts from zero, which puts the next purchases at 0.6 s and 0.9 s: three
    // repeats and the press make 4.
    for (int frame = 0; frame < 10; ++frame) {
        host.Frame();
        EXPECT_EQ(Track("PROFIT").CurrentUpdate, expected[frame]) << "frame " << frame + 1;
    }
    host.PointerUp(control);
    // Half a second is two full repeat intervals, enough to expose a repeat that survived the
    // release.
    host.Frames(5);
    EXPECT_EQ(Track("PROFIT").CurrentUpdate, 4);
}

TEST_F(SpeedUpAndFrenzyTest, AShortTapBuysOnceAndTwoPressesWithinAQuarterSecondBuyTwice) {
    host.SetFrameSeconds(0.1f);
    GameObject& control = SpeedUpControl();
    host.Tap(control);
    // 0.3 s is longer than the 0.25 s interval, so a clock left running after the tap would show
    // as a second purchase.
    host.Frames(3);
    EXPECT_EQ(Track("PROFIT").CurrentUpdate, 1);
    // Releasing restarts the repeat clock, so the second press buys at once and nothing more.
    host.PointerDown(control);
    // One frame down and one frame up put the presses 0.2 s apart, inside one interval. The
    // earlier tap bought 1 and these two add 1 each, hence 3.
    host.Frame();
    host.PointerUp(control);
    host.Frame();
    host.PointerDown(control);
    host.Frame();
    host.PointerUp(control);
    host.Frames(3);
    EXPECT_EQ(Track("PROFIT").CurrentUpdate, 3);
}

TEST_F(SpeedUpAndFrenzyTest, TheSpeedUpControlCountsEveryWorkerAndLightsTheFrenzyForAWhile) {
    // Coins are refilled on each pass so that a rising price cannot stop a hire. Four taps must
    // end with five workers, which the assertion confirms before the statistic is compared with
    // that number.
    for (int i = 0; i < 4; ++i) {
        game().coins = 1e12;
        Income::In->OutputProcessing();
        host.Tap(Control("WORKER"));
    }
    ASSERT_EQ(GameManager::In->SetupWorld->Workers.size(), 5u);
    // Counts are compared with this starting value, so the test does not depend on what the
    // statistic held before.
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
    host.RunSeconds(2.0);
    EXPECT_TRUE(bloom->enabled());
    host.RunSeconds(1.5);
    EXPECT_FALSE(bloom->enabled());
    EXPECT_FALSE(blur->enabled());
    EXPECT_EQ(StatisticsManager::Instance->ValueOf("Speed Up Workers"), before + 10.0);
}

// The same taps with and without reduced motion: the frenzy runs as long and counts the same
// speed-ups; only with motion does the camera blur, bloom and pulse the glow.
TEST_F(SpeedUpAndFrenzyTest, ReducedMotionKeepsTheFrenzysTimingsAndCountsButNotItsEffects) {
    auto* bloom = scene().FindObjectOfType<BloomOptimized>();
    auto* blur = scene().FindObjectOfType<BlurOptimized>();
    FrenzyEffect* frenzy = FrenzyEffect::Instance;
    ASSERT_NE(bloom, nullptr);
    ASSERT_NE(blur, nullptr);
    ASSERT_NE(frenzy, nullptr);
    const Letterbox box = Letterbox::Fit(1080.0f, 1920.0f);
    std::vector<double> durations;
    // Full motion has to come first: the setting is switched on inside the loop and stays on, and
    // durations[0] is read below as the full-motion run.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        if (reduced) {
            host.Tap(Find("ButtonSettings"));
            host.Tap(Find("PanelSettings/Window/ReduceMotionRow/ButtonReduceMotion"));
            host.Tap(Find("PanelSettings/Window/Close"));
            // The fallback of -1 keeps a preference that was never stored from passing as a value.
            ASSERT_EQ(host.prefs().GetInt("ReduceMotion", -1), 1);
        }
        const double before = StatisticsManager::Instance->ValueOf("Speed Up Workers");
        host.Tap(Find("ButtonSpeedUp"));
        EXPECT_EQ(StatisticsManager::Instance->ValueOf("Speed Up Workers"), before + 1.0);
        // These times are only handed to LookThroughCamera. The host runs no frames here, so all
        // three samples look at the same moment of the frenzy.
        for (const double now : {0.0, 0.2, 0.4}) {
            EXPECT_TRUE(frenzy->running());
            EXPECT_EQ(bloom->enabled(), !reduced);
            EXPECT_EQ(blur->enabled(), !reduced);
            EXPECT_EQ(LookThroughCamera(scene(), now, box).any(), !reduced) << now;
        }
        double lasted = 0.0;
        // The limit of 60 s ends the loop even if the frenzy never stops.
        while (frenzy->running() && lasted < 60.0) {
            host.RunSeconds(0.1);
            lasted += 0.1;
        }
        durations.push_back(lasted);
        EXPECT_FALSE(bloom->enabled() || blur->enabled());
    }
    ASSERT_EQ(durations.size(), 2u);
    EXPECT_GT(durations[0], 1.0);
    // Durations grow in steps of 0.1 s, so a tolerance of 0.05 demands the same number of steps in
    // both runs.
    EXPECT_NEAR(durations[1], durations[0], 0.05);
}

TEST_F(SpeedUpAndFrenzyTest, ReducingMotionDuringAFrenzyStopsItsEffectsAndTurningItBackRestores) {
    auto* bloom = scene().FindObjectOfType<BloomOptimized>();
    host.Tap(Find("ButtonSpeedUp"));
    host.Tap(Find("ButtonSettings"));
    GameObject& control = Find("PanelSettings/Window/ReduceMotionRow/ButtonReduceMotion");
    host.Tap(control);
    EXPECT_FALSE(bloom->enabled());
    EXPECT_EQ(control.GetComponent<Image>()->sprite, "switch_on");
    // The effects can only return if the frenzy outlasts the taps since it began, so no waiting
    // time may be added between them.
    host.Tap(control);
    EXPECT_TRUE(bloom->enabled()) << "the frenzy still runs";
    EXPECT_EQ(control.GetComponent<Image>()->sprite, "switch_off");
    // Stored at once and applied at the next start, before any frenzy.
    host.Tap(control);
    Restart(0);
    host.Frame();
    EXPECT_TRUE(Comfort::reduceMotion);
    // The objects are looked up again from here on, since bloom was found in the scene that
    // existed before Restart.
    host.Tap(Find("ButtonSpeedUp"));
    EXPECT_TRUE(FrenzyEffect::Instance->running());
    EXPECT_FALSE(scene().FindObjectOfType<BloomOptimized>()->enabled());
}

TEST_F(SpeedUpAndFrenzyTest, EveryCropTakesATapAtItsMiddleBesideTheSpeedUpAndBoosterButtons) {
    Find("Workers").SetActive(false);
    // All four boosters are shown together, the most crowded layout for the crops.
    for (const char* booster : {"BoosterProfit", "BoosterSpeed", "BoosterGrow", "BoosterTruck"}) {
        Find(booster).SetActive(true);
    }
    ASSERT_TRUE(Find("ButtonSpeedUp").activeInHierarchy());
    for (int i = 0; i < GameData::kCellCount; ++i) {
        // Addresses are compared, so a button or even a child object lying over the middle of a
        // cell fails the test.
        EXPECT_EQ(Input::RaycastTarget(scene(), Cell(i).position()), &Cell(i)) << "Cell" << i;
    }
}

TEST(FrenzyEffectTest, ACameraWithoutItsEffectsIsReportedOnceAndSwitchingIsHarmless) {
    HeadlessHost host;
    host.engine().RegisterScene("Bare", [](Scene& scene) {
        scene.CreateObject("Camera")->AddComponent<Camera>();
        scene.CreateObject("Frenzy")->AddComponent<FrenzyEffect>();
    });
    // The capture starts before the scene loads so that messages written during loading are
    // counted too. Three frames then show that the report is not repeated on every frame.
    LogCapture log;
    host.engine().LoadScene("Bare");
    host.Frames(3);
    EXPECT_EQ(log.CountContaining("add the bloom effect"), 1u);
    EXPECT_EQ(log.CountContaining("add the blur effect"), 1u);
    FrenzyEffect::Instance->Enable();
    FrenzyEffect::Instance->Disable();
    host.engine().UnloadScene();
    // Unloading must clear the static pointer, or later code would reach a destroyed object.
    EXPECT_EQ(FrenzyEffect::Instance, nullptr);
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

// Inherits the loaded scene and its first frame; the separate type only gives these tests their
// own suite name.
class HurryHintTest : public SpeedUpAndFrenzyTest {};

TEST_F(HurryHintTest, TheHintShowsAfterTheGuideUntilTheFirstTapAndTheControlPulsesMeanwhile) {
    GameObject& hurry = Find("ButtonSpeedUp");
    EXPECT_FALSE(Find("ButtonSpeedUp/Hint").activeInHierarchy()) << "the guide speaks first";
    // Jumps to the end of the guide instead of playing it, then runs a frame so that the hint can
    // react.
    scene().FindObjectOfType<QuillowTutorial>()->step = QuillowTutorial::kDone;
    host.Frame();
    EXPECT_TRUE(Find("ButtonSpeedUp/Hint").activeInHierarchy()) << "then the farm explains it";
    Animator& pulse = *hurry.GetComponent<Animator>();
    EXPECT_EQ(pulse.currentState, "");

    host.Tap(hurry);
    EXPECT_FALSE(Find("ButtonSpeedUp/Hint").activeInHierarchy());
    EXPECT_EQ(host.prefs().GetInt(HurryHint::kSeenKey), 1);
    EXPECT_EQ(pulse.currentState, "Pulse");
    // Same timing as the frenzy: the second tap at 2 s keeps the pulse alive at 4 s, and 3.5 s
    // after that tap it has stopped.
    host.RunSeconds(2.0);
    host.Tap(hurry);
    host.RunSeconds(2.0);
    EXPECT_EQ(pulse.currentState, "Pulse") << "a second tap keeps it going";
    host.RunSeconds(1.5);
    EXPECT_EQ(pulse.currentState, "") << "rests once the frenzy of the latest tap is over";

    Restart();
    host.Frame();
    // The guide must be finished again, otherwise the hint would be hidden because of the guide
    // and the stored key would not be tested.
    scene().FindObjectOfType<QuillowTutorial>()->step = QuillowTutorial::kDone;
    host.Frame();
    EXPECT_FALSE(Find("ButtonSpeedUp/Hint").activeInHierarchy()) << "once seen, never again";
}

}  // namespace
}  // namespace quillow
