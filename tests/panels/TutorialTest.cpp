/*
 * Checks two separate guides and the motion of the hint pictures. The first guide shows a welcome,
 * a swipe hint and an upgrade hint, and keeps its progress under the key QuillowTutorial: no key
 * for a new player, 1 with the swipe hint, 2 while waiting for the first upgrade, 3 when done. The
 * second keeps TutorialStep and is finished from its first frame, so its step logic is tested on
 * objects made by the test. Many tests write a key, restart the scene and run one frame before
 * looking, because the guides act on what the store held at the start.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "farm/GameData.h"
#include "helpers/WorldFixture.h"
#include "panels/HintMotion.h"
#include "panels/QuillowTutorial.h"
#include "panels/Tutorial.h"
#include "persistence/SaveManager.h"

namespace quillow {
namespace {

class TutorialTest : public WorldFixture {
  protected:
    // Looked up at each call, because Restart unloads the scene and a kept reference would point
    // into the old one.
    QuillowTutorial& guide() { return *Find("QuillowTutorial").GetComponent<QuillowTutorial>(); }
    bool Shown(const char* message) { return Find(message).activeInHierarchy(); }
    // Which of the three messages are on screen, welcome / swipe / upgrade.
    std::string ShownMessages() {
        // The positions are fixed, so "-S-" also asserts that the welcome and the upgrade hint are
        // hidden.
        return std::string(Shown("TutorialWelcome") ? "W" : "-") +
               (Shown("TutorialSwipe") ? "S" : "-") + (Shown("TutorialUpgrade") ? "U" : "-");
    }
    // Keeps a key that was never written apart from any stored number; the checks on new players
    // depend on that difference.
    std::optional<int> Stored() {
        if (!host.prefs().HasKey("QuillowTutorial")) {
            return std::nullopt;
        }
        return host.prefs().GetInt("QuillowTutorial");
    }
    void Start(int world = 0) {
        Load(world);
        // The messages are read after this first frame, as loading alone does not yet bring a
        // guide to its starting state.
        host.Frame();
    }
    // Touches a farm cell, not a message: the guide moves on with the touch, and a ripe crop there
    // is collected by it as well.
    void Touch() { host.Tap(Cell(55)); }
};

TEST_F(TutorialTest, ANewPlayerSeesEachMessageOnceAndNeverAfterARestart) {
    Start();
    EXPECT_EQ(ShownMessages(), "W--");
    EXPECT_EQ(Stored(), std::nullopt) << "nothing is stored until the welcome is dismissed";

    // The touch that dismisses the welcome reaches the farm: the messages take no touch.
    RipenAll();
    Touch();
    EXPECT_GT(game().coins, 0.0);
    EXPECT_EQ(ShownMessages(), "---");
    // 1.9 s and then 0.2 s more bracket the swipe hint's delay of 2 s after the touch.
    host.RunSeconds(1.9);
    EXPECT_EQ(ShownMessages(), "---");
    host.RunSeconds(0.2);
    EXPECT_EQ(ShownMessages(), "-S-");
    EXPECT_EQ(Stored(), 1);

    Touch();
    EXPECT_EQ(ShownMessages(), "---");
    EXPECT_EQ(Stored(), 2);
    EXPECT_EQ(guide().step, 2);

    const double price = Track("PROFIT").AllCostUpdates[0];
    // ChangeCoins adds a difference, so this lands on price - 1: with a price of 10 and 3 coins it
    // adds 6 and gives 9. The next coin makes the balance equal the price, which must be enough,
    // and the hint follows within the call, with no frame between.
    Income::In->ChangeCoins(price - game().coins - 1.0);
    EXPECT_EQ(ShownMessages(), "---") << "one coin short of the first upgrade";
    Income::In->ChangeCoins(1.0);
    EXPECT_EQ(ShownMessages(), "--U");

    host.Tap(Control("PROFIT"));
    EXPECT_EQ(Track("PROFIT").CurrentUpdate, 1);
    EXPECT_EQ(ShownMessages(), "---");
    EXPECT_EQ(Stored(), 3);

    Restart();
    host.Frame();
    // Offers again what brought up the hints before, coins for an upgrade and touches more than 2
    // s apart, while the stored 3 must keep them all hidden.
    Income::In->ChangeCoins(100000.0);
    Touch();
    host.RunSeconds(3.0);
    Touch();
    EXPECT_EQ(ShownMessages(), "---");
    EXPECT_EQ(guide().step, 3);
}

// The hint to swipe never points at bare soil for long: a player who dismisses the welcome on
// the first frame, before anything has grown, has crops to collect within 5 s of the hint.
TEST_F(TutorialTest, TheSwipeHintHasCropsToCollectWithinFiveSeconds) {
    Start();
    Touch();
    EXPECT_EQ(game().coins, 0.0) << "nothing has grown on the first frame";
    double waited = 0.0;
    // Waits for the hint itself rather than a fixed delay, and gives up after 10 s so that a
    // missing hint fails the assertion below.
    while (!Shown("TutorialSwipe") && waited < 10.0) {
        host.RunSeconds(0.1);
        waited += 0.1;
    }
    ASSERT_TRUE(Shown("TutorialSwipe"));
    host.RunSeconds(5.0);
    int grown = 0;
    for (int i = 0; i < GameData::kCellCount; ++i) {
        grown += PlantAt(i).CurrentStageGrowth >= 1 ? 1 : 0;
    }
    EXPECT_GT(grown, 0);
}

TEST_F(TutorialTest, ARestartAtTheSwipeHintShowsNothingAndTheNextTouchMovesOn) {
    // Written before the scene loads, so the guide starts from step 1. The swipe hint is not shown
    // again, yet the next touch still counts as the one that answers it.
    host.prefs().SetInt("QuillowTutorial", 1);
    Start();
    EXPECT_EQ(ShownMessages(), "---");
    Touch();
    EXPECT_EQ(ShownMessages(), "---");
    EXPECT_EQ(Stored(), 2);
}

TEST_F(TutorialTest, ARestartWaitingForTheFirstUpgradeShowsItsHintAtOnceWhenAffordable) {
    Start();
    // The coins are earned in a first session, since the restarted scene takes its balance from
    // the store. The key is then set to 2 by hand, whatever that session had reached.
    Income::In->ChangeCoins(1000.0);
    host.prefs().SetInt("QuillowTutorial", 2);
    Restart();
    host.Frame();
    EXPECT_EQ(ShownMessages(), "--U") << "the controls' first refresh already finds it buyable";

    // Bought through any control that drives the hint.
    host.Tap(Control("FIELD"));
    EXPECT_EQ(ShownMessages(), "---");
    EXPECT_EQ(Stored(), 3);
}

TEST_F(TutorialTest, ARestartWaitingForTheFirstUpgradeShowsNoHintWhileNothingIsAffordable) {
    host.prefs().SetInt("QuillowTutorial", 2);
    Start();
    host.RunSeconds(1.0);
    EXPECT_EQ(ShownMessages(), "---");
}

// The touches at 0 s and 1 s each schedule the hint 2 s ahead. The first call shows it at 2 s, the
// touch at 2.5 s hides it and stores 2, and the second call at 3 s shows it again and puts the
// stored step back to 1 until another touch.
TEST_F(TutorialTest, TouchesBeforeTheSwipeHintEachScheduleItAndALateOneBringsItBack) {
    Start();
    Touch();
    host.RunSeconds(1.0);
    Touch();
    host.RunSeconds(1.0);
    EXPECT_EQ(ShownMessages(), "-S-") << "the first touch's call shows the hint";
    host.RunSeconds(0.5);
    Touch();
    EXPECT_EQ(Stored(), 2);
    EXPECT_EQ(ShownMessages(), "---");
    host.RunSeconds(0.6);
    EXPECT_EQ(ShownMessages(), "-S-") << "the second touch's call shows it again";
    EXPECT_EQ(Stored(), 1);
    Touch();
    EXPECT_EQ(Stored(), 2);
}

TEST_F(TutorialTest, AStoredValueOutsideTheStepsShowsNothingAndNeverChanges) {
    // One value below the steps, one just past the last step, 3, and one far beyond it.
    for (int bad : {-1, 4, 99}) {
        SCOPED_TRACE(bad);
        host.prefs().SetInt("QuillowTutorial", bad);
        Restart();
        host.Frame();
        Income::In->ChangeCoins(5000.0);
        Touch();
        host.RunSeconds(2.5);
        host.Tap(Control("PROFIT"));
        EXPECT_EQ(ShownMessages(), "---");
        EXPECT_EQ(Stored(), bad);
    }
}

// The guide key alone says how far the guide got: a save with progress but no key welcomes the
// player, as a new player who reached level 2 through the first worker alone and restarted.
TEST_F(TutorialTest, AMissingTutorialKeyWelcomesThePlayerWhateverTheSaveHolds) {
    enum class Progress { Level, ProfitLevel, CoinsOnly };
    struct Case {
        const char* name;
        Progress progress;
    };
    const std::vector<Case> cases = {
        {"level 2", Progress::Level},
        {"a profit level", Progress::ProfitLevel},
        {"coins only", Progress::CoinsOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.prefs().DeleteAll();
        Restart();
        host.Frame();
        switch (c.progress) {
            case Progress::Level:
                // For a new player SetLvl(1) means level 2, as it takes the levels above the
                // first.
                Lvl::In->SetLvl(1);
                break;
            case Progress::ProfitLevel:
                Income::In->ChangeCoins(1000.0);
                host.Tap(Control("PROFIT"));
                break;
            case Progress::CoinsOnly:
                Income::In->ChangeCoins(50.0);
                break;
        }
        // Deleted after the progress is made, because a tap above can move the guide on and write
        // the key. The save and restart then find progress without it.
        host.prefs().DeleteKey("QuillowTutorial");
        SaveManager::In->Save();
        Restart();
        host.Frame();
        EXPECT_EQ(ShownMessages(), "W--");
        EXPECT_EQ(Stored(), std::nullopt) << "nothing is stored before the player moves on";
    }
}

TEST_F(TutorialTest, EveryWorldSceneCarriesTheGuideAndItsProgress) {
    for (int world : {1, 2}) {
        SCOPED_TRACE(world);
        host.prefs().DeleteAll();
        Restart(world);
        host.Frame();
        EXPECT_EQ(ShownMessages(), "W--");
        host.prefs().SetInt("QuillowTutorial", 3);
        Restart(world);
        host.Frame();
        EXPECT_EQ(ShownMessages(), "---");
    }
    host.prefs().DeleteAll();
    // This key carries no world number, unlike "0Coins", so a step reached in one world holds in
    // the others.
    host.prefs().SetInt("QuillowTutorial", 2);
    Restart(1);
    host.Frame();
    Income::In->ChangeCoins(10000.0);
    EXPECT_EQ(ShownMessages(), "--U") << "the hint follows the player into world 1";
    // Control puts the current world's number in front, so this taps "1PROFIT".
    host.Tap(Control("PROFIT"));
    EXPECT_EQ(Stored(), 3);
}

TEST_F(TutorialTest, TheStepGuideIsFinishedFromItsFirstFrameWhateverIsStored) {
    for (int stored : {-1, 0, 3, 8, 1000}) {
        SCOPED_TRACE(stored);
        host.prefs().SetInt("TutorialStep", stored);
        Restart();
        EXPECT_FALSE(Tutorial::In->Finished);
        // Slowed down first, so that the check for 1.0 below proves the frame restored the normal
        // speed.
        host.engine().time().timeScale = 0.25f;
        host.Frame();
        EXPECT_TRUE(Tutorial::In->Finished);
        EXPECT_EQ(Tutorial::In->CurrentStep, Step::FinishTutorial);
        EXPECT_EQ(host.prefs().GetInt("TutorialStep"), stored) << "read, never applied";
        EXPECT_EQ(host.engine().time().timeScale, 1.0f);
    }
}

TEST_F(TutorialTest, AStepIsCompletedOnlyWhileItsMessageIsShown) {
    Start();
    std::vector<GameObject*> steps;
    // One hidden object for each step, placed so that its index is the step's number: steps[1]
    // belongs to ByFloor.
    for (int i = 0; i <= static_cast<int>(Step::FinishTutorial); ++i) {
        steps.push_back(scene().CreateObject("Step" + std::to_string(i), &Find("Canvas")));
        steps.back()->SetActive(false);
    }
    Tutorial& tutorial = *Tutorial::In;
    tutorial.objectStep = steps;
    // The frame run by Start has already finished this guide, so it is reopened by hand at the
    // step under test.
    tutorial.Finished = false;
    tutorial.CurrentStep = Step::ByFloor;

    game().FinishSetuByFloor();
    EXPECT_EQ(tutorial.CurrentStep, Step::ByFloor) << "its message is hidden";
    EXPECT_FALSE(host.prefs().HasKey("TutorialStep"));

    tutorial.LaunchStep();
    EXPECT_TRUE(steps[1]->activeSelf());
    game().FinishSetuByFloor();
    EXPECT_FALSE(steps[1]->activeSelf());
    EXPECT_EQ(tutorial.CurrentStep, Step::WaitWorkerThrowFirstItem);
    EXPECT_EQ(host.prefs().GetInt("TutorialStep"), 2);
    EXPECT_FALSE(tutorial.Finished);
    EXPECT_TRUE(steps[2]->activeSelf()) << "the next step shows at once";

    // From the worker step the next message waits 2 s.
    tutorial.CheckFinishStep();
    EXPECT_EQ(tutorial.CurrentStep, Step::ClickWorker);
    EXPECT_FALSE(steps[3]->activeSelf());
    // The 2 s wait plus three frames at 60 a second.
    host.RunSeconds(2.05);
    EXPECT_TRUE(steps[3]->activeSelf());

    tutorial.CurrentStep = Step::LvlUp;
    // The test jumps straight to the last step, so its message must be shown by hand: a step whose
    // message is hidden is not completed.
    steps[7]->SetActive(true);
    tutorial.CheckFinishStep();
    EXPECT_TRUE(tutorial.Finished);
    EXPECT_EQ(host.prefs().GetInt("TutorialStep"), 8);
}

TEST_F(TutorialTest, TheOfflinePanelOpensAtStartOnlyInWorldZeroFromLevelTwo) {
    struct Case {
        int world;
        int raise;  // levels above 1
        bool opens;
    };
    // The second case misses just the level and the third just the world, so each condition is
    // shown to matter alone.
    for (const Case& c : {Case{0, 1, true}, Case{0, 0, false}, Case{1, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.world) + "/" + std::to_string(c.raise));
        host.prefs().DeleteAll();
        Restart(c.world);
        host.Frame();
        if (c.raise > 0) {
            Lvl::In->SetLvl(c.raise);
        }
        // The level is raised in one session and the panel judged in the next, where it is still
        // closed after the load and opens in the first frame.
        SaveManager::In->Save();
        Restart(c.world);
        EXPECT_FALSE(Find("PanelOfflineEarnings").activeSelf());
        host.Frame();
        EXPECT_EQ(Find("PanelOfflineEarnings").activeSelf(), c.opens);
    }
}

// One cycle lasts 1 s of movement plus 0.5 s of rest. Time 1.2 therefore falls in the rest, and
// 2.0 is 0.5 s into the second cycle, half way from -100 to 100, at x = 0.
TEST(HintMotionTest, TheSwipeFadesInMovesAndRestsTheTapComesBack) {
    HintMotion swipe;
    swipe.from = {-100.0f, 0.0f};
    swipe.to = {100.0f, 0.0f};
    swipe.moveSeconds = 1.0f;
    swipe.restSeconds = 0.5f;
    swipe.fade = true;
    EXPECT_EQ(swipe.PositionAt(0.0).x, -100.0f);
    EXPECT_NEAR(swipe.PositionAt(0.5).x, 0.0f, 1e-4f);
    EXPECT_EQ(swipe.PositionAt(1.2).x, 100.0f) << "resting at the end";
    EXPECT_NEAR(swipe.PositionAt(1.5 + 0.5).x, 0.0f, 1e-4f) << "the next sweep";
    EXPECT_EQ(swipe.AlphaAt(0.0), 0.0f);
    EXPECT_EQ(swipe.AlphaAt(0.5), 1.0f);
    EXPECT_EQ(swipe.AlphaAt(1.2), 0.0f) << "lifted during the rest";

    HintMotion tap = swipe;
    tap.fade = false;
    // With pingPong the rest is spent returning: 1.25 is half way through it, at x = 0, and 1.4999
    // is almost back at -100. Without fade the picture stays opaque throughout the rest.
    tap.pingPong = true;
    EXPECT_EQ(tap.AlphaAt(1.2), 1.0f);
    EXPECT_NEAR(tap.PositionAt(1.25).x, 0.0f, 1e-4f) << "half way back";
    EXPECT_NEAR(tap.PositionAt(1.4999).x, -100.0f, 0.1f);
}

}  // namespace
}  // namespace quillow
