/*
 * Exercises a streak that sweeps across a control and the manager that starts and stops such
 * sweeps. The first half runs in a tiny scene built by the fixture, where flags, positions and the
 * engine's routine count can be checked directly. The second half loads the real world scenes and
 * checks that game events, an affordable upgrade or a waiting level-up, reach the same effects. In
 * the tiny scene a test must set the fixture's options before Load, because the scene is built
 * from them at that moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ads/LogCapture.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "helpers/WorldFixture.h"
#include "panels/ShineEffect.h"
#include "panels/ShiningManager.h"
#include "persistence/SaveManager.h"
#include "platform/Scene.h"
#include "scenes/SceneKit.h"

namespace quillow {
namespace {

// One control with a streak resting at x = -150, and a shine manager whose five slots all point
// at it (flags as each test sets them).
class ShineTest : public ::testing::Test {
  protected:
    // The scene builder is only registered here and runs inside LoadScene, so it reads
    // startOnEnable and secondManager as the test body left them, not as they were at
    // construction.
    ShineTest() {
        ResetGameStatics();
        host.engine().RegisterScene("Shine", [this](Scene& scene) {
            control = MakeObject(scene, "Control", nullptr, {{0.0f, 0.0f}, {320.0f, 300.0f}});
            streak = MakeObject(scene, "Shine", control, {{-150.0f, 0.0f}, {60.0f, 280.0f}});
            effect = control->AddComponent<ShineEffect>();
            effect->shine = streak;
            effect->startOnEnable = startOnEnable;
            manager = MakeObject(scene, "ShiningManager", nullptr)->AddComponent<ShiningManager>();
            // All five slots share one effect, so whichever shine a test names, the outcome can be
            // read from the same two flags.
            manager->minionBtn = manager->upgradesBtn = manager->dressingRoomBtn =
                manager->boxIndicator = manager->welcomeBundleBadge = effect;
            if (secondManager) {
                MakeObject(scene, "ShiningManager2", nullptr)->AddComponent<ShiningManager>();
            }
        });
    }
    // The scene is unloaded before the statics are reset, so its objects are gone by the time the
    // next test starts from clean globals.
    ~ShineTest() override {
        host.engine().UnloadScene();
        ResetGameStatics();
    }
    void Load() {
        host.engine().LoadScene("Shine");
        host.Frame();
    }
    float X() const { return streak->localPosition.x; }
    // Counts the routines of the whole engine, not of one effect. The exact counts below hold
    // because nothing else in this scene runs one.
    size_t Routines() { return host.engine().routines().size(); }

    bool startOnEnable = false;
    bool secondManager = false;
    HeadlessHost host;
    GameObject* control = nullptr;
    GameObject* streak = nullptr;
    ShineEffect* effect = nullptr;
    ShiningManager* manager = nullptr;
};

// The streak covers 300 units, from -150 to 150, in one second, and a new sweep begins every 3 s.
// The checks fall at 0.5 s, 1.05 s, 2.85 s and 3.35 s after the start.
TEST_F(ShineTest, ASweepCrossesToTheOtherSideJumpsBackAndComesAgainAfterThePause) {
    Load();
    EXPECT_EQ(effect->cachedXPos, -150.0f);
    effect->startShine();
    host.RunSeconds(0.5);
    // At 300 units a second the tolerance of 6 allows for 0.02 s of frame rounding.
    EXPECT_NEAR(X(), 0.0f, 6.0f) << "linear: half way after half the sweep";
    host.RunSeconds(0.55);
    EXPECT_EQ(X(), -150.0f) << "back at the start once the sweep is done";
    host.RunSeconds(1.8);
    EXPECT_EQ(X(), -150.0f) << "the pause";
    host.RunSeconds(0.5);
    // About 0.35 s into the second sweep the streak is near -150 + 105 = -45, well inside both
    // bounds.
    EXPECT_GT(X(), -120.0f) << "the next sweep, 3 s after the first";
    EXPECT_LT(X(), 0.0f);
}

TEST_F(ShineTest, StartingTwiceRunsOneRoutineAndStopThenStartRunsTwo) {
    Load();
    effect->startShine();
    effect->startShine();
    host.Frame();
    EXPECT_EQ(Routines(), 1u);
    EXPECT_TRUE(effect->isPlaying);

    // Stopping clears both flags at once but leaves the routine alive, which is why the count
    // stays at one even after 4 s, longer than a whole cycle.
    effect->stopShine();
    EXPECT_FALSE(effect->shouldPlayEffect);
    EXPECT_FALSE(effect->isPlaying);
    host.RunSeconds(4.0);
    EXPECT_EQ(Routines(), 1u) << "the routine idles instead of ending";
    // Read only after those 4 s, when a sweep already under way has ended, so a later change could
    // only come from a new one.
    const float resting = X();
    host.RunSeconds(3.0);
    EXPECT_EQ(X(), resting) << "no sweep while stopped";

    effect->startShine();
    host.Frame();
    // The idle routine from the first start still exists, so the restart adds another beside it.
    EXPECT_EQ(Routines(), 2u);
}

TEST_F(ShineTest, AControlThatStartsOnItsOwnSweepsAgainAfterBeingHiddenAndShown) {
    // Must come before Load: the builder copies it into the effect while the scene is made.
    startOnEnable = true;
    Load();
    EXPECT_TRUE(effect->shouldPlayEffect);
    host.RunSeconds(0.3);
    EXPECT_GT(X(), -150.0f);

    // Hiding resets the flags and the position immediately, before another frame runs. The routine
    // count is checked one frame later.
    control->SetActive(false);
    EXPECT_FALSE(effect->shouldPlayEffect);
    EXPECT_FALSE(effect->isPlaying);
    EXPECT_EQ(X(), -150.0f) << "a hidden control keeps no half-done sweep";
    host.Frame();
    EXPECT_EQ(Routines(), 0u);

    control->SetActive(true);
    host.RunSeconds(0.5);
    // A fresh sweep is at 0 after 0.5 s. One resumed from the 0.3 s already played would be near
    // 90 and fail here.
    EXPECT_NEAR(X(), 0.0f, 6.0f);
    EXPECT_EQ(Routines(), 1u);
}

TEST_F(ShineTest, TheManagerStartsOnlyEnabledShinesAndStopsAnyOfTheFive) {
    Load();
    EXPECT_EQ(ShiningManager::In, manager);
    // The order must match the values of Shine, since the loop uses one index for both the flag
    // and the cast.
    bool* flags[5] = {&manager->minionShineEnable, &manager->upradesShineEnable,
                      &manager->dressingRoomShineEnable, &manager->boxShineEnable,
                      &manager->welcomeBundleShineEnable};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(ShineName(static_cast<Shine>(i)));
        *flags[i] = false;
        manager->StartShine(static_cast<Shine>(i));
        EXPECT_FALSE(effect->shouldPlayEffect) << "its flag is cleared";
        // Set by hand because the refused start left both flags false, and the stop needs
        // something to clear.
        effect->shouldPlayEffect = effect->isPlaying = true;
        manager->StopShine(static_cast<Shine>(i));
        EXPECT_FALSE(effect->shouldPlayEffect) << "stopped whatever its flag";
        EXPECT_FALSE(effect->isPlaying);

        *flags[i] = true;
        manager->StartShine(static_cast<Shine>(i));
        EXPECT_TRUE(effect->shouldPlayEffect);
        EXPECT_TRUE(effect->isPlaying);
        effect->stopShine();
        *flags[i] = false;
    }
    // With every flag raised, a refused start below can only be due to the value passed.
    for (bool* flag : flags) {
        *flag = true;
    }
    for (Shine other : {Shine::MessageUs, static_cast<Shine>(6), static_cast<Shine>(-1)}) {
        manager->StartShine(other);
        EXPECT_FALSE(effect->shouldPlayEffect);
        // Raised by hand so that a stop wrongly reaching the effect would show.
        effect->shouldPlayEffect = true;
        manager->StopShine(other);
        EXPECT_TRUE(effect->shouldPlayEffect) << "not one of the five";
        effect->shouldPlayEffect = false;
    }
}

TEST_F(ShineTest, ASecondManagerRemovesItselfAndTheFirstStays) {
    secondManager = true;
    // Created before Load so that it is already listening when the second manager logs its
    // message.
    LogCapture log;
    Load();
    EXPECT_EQ(ShiningManager::In, manager);
    EXPECT_TRUE(log.Has("An instance of this singleton already exists."));
    // Only the component goes; its object stays in the scene and can still be found.
    EXPECT_EQ(host.engine().scene()->Find("ShiningManager2")->GetComponent<ShiningManager>(),
              nullptr);
}

class WorldShineTest : public WorldFixture {};

TEST_F(WorldShineTest, TheUpgradeHintMakesItsControlShineUntilTheFirstUpgradeInEveryWorld) {
    for (int world : {0, 1, 2}) {
        SCOPED_TRACE(world);
        // Each world starts from an empty store with the guide at step 2, waiting for the first
        // upgrade. Both are written before the restart, so the new scene starts from them.
        host.prefs().DeleteAll();
        host.prefs().SetInt("QuillowTutorial", 2);
        Restart(world);
        host.Frame();
        ShineEffect* profit = Control("PROFIT").GetComponent<ShineEffect>();
        ASSERT_NE(profit, nullptr);
        ASSERT_NE(ShiningManager::In, nullptr);
        EXPECT_EQ(ShiningManager::In->upgradesBtn, profit);
        EXPECT_FALSE(profit->shouldPlayEffect);
        // Adding exactly the first profit price is enough to bring up the hint and start the shine
        // together.
        Income::In->ChangeCoins(Track("PROFIT").AllCostUpdates[0]);
        EXPECT_TRUE(Find("TutorialUpgrade").activeSelf());
        EXPECT_TRUE(profit->shouldPlayEffect);
        // The tap buys the upgrade, which ends the hint and its shine in the same step.
        host.Tap(Control("PROFIT"));
        EXPECT_FALSE(profit->shouldPlayEffect);
    }
}

TEST_F(WorldShineTest, TheLevelUpBadgeAndItsControlShineWhileALevelUpWaits) {
    Load();
    host.Frame();
    GameObject& badge = Find("lvlUp2");
    ShineEffect* badgeShine = badge.GetComponent<ShineEffect>();
    ShineEffect* controlShine = Find("lvlUp").GetComponent<ShineEffect>();
    // Showing the badge starts two effects, its own and the one on the level-up control, and
    // hiding it stops both.
    badge.SetActive(true);
    EXPECT_TRUE(badgeShine->shouldPlayEffect);
    EXPECT_TRUE(controlShine->shouldPlayEffect);
    host.RunSeconds(0.3);
    const float mid = badgeShine->shine->localPosition.x;
    EXPECT_GT(mid, badgeShine->cachedXPos);
    const auto* glint = badgeShine->shine->GetComponent<ShineStreak>();
    // The streak's opacity follows its position, so it is visible in mid-sweep and fades to
    // nothing at the cached start position.
    EXPECT_GT(glint->image->color.a, 0.3f) << "bright on its way across";
    badge.SetActive(false);
    EXPECT_FALSE(badgeShine->shouldPlayEffect);
    EXPECT_FALSE(controlShine->shouldPlayEffect);
    EXPECT_EQ(glint->AlphaAt(badgeShine->cachedXPos), 0.0f) << "invisible at rest";
}

// A bar stored full arms the level-up during the root's creation step, before the shine manager
// is up: both shines still start, as when the bar fills during play.
TEST_F(WorldShineTest, ALevelUpArmedAtAColdStartShinesTheBadgeAndItsControl) {
    Load();
    host.Frame();
    // Fills the bar by writing the field, so the level-up is armed by loading the save and not by
    // earning experience here.
    Lvl::In->CurrentExp = Lvl::In->expUpLvl.at(0);
    SaveManager::In->Save();
    Restart();
    host.Frame();
    ASSERT_TRUE(Find("lvlUp2").activeSelf()) << "the level-up is armed";
    EXPECT_TRUE(Find("lvlUp2").GetComponent<ShineEffect>()->shouldPlayEffect);
    ShineEffect* controlShine = Find("lvlUp").GetComponent<ShineEffect>();
    EXPECT_TRUE(controlShine->shouldPlayEffect);
    host.RunSeconds(0.3);
    EXPECT_NE(controlShine->shine->localPosition.x, controlShine->cachedXPos) << "it sweeps";
}

}  // namespace
}  // namespace quillow
