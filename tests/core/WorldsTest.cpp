/*
 * Checks the three worlds and the chooser that leads between them: when a world opens, what its
 * card shows, what a switch carries over and what it leaves behind. A test usually writes saves
 * under keys that begin with the world's number, loads a scene that reads them, then opens the
 * chooser and taps a card. A switch loads another scene, so the tests read the game state afresh
 * after it. The rest covers the caption that names the next world, the prestige panel opened from
 * the chooser, and the mark on the current world's card.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/Income.h"
#include "core/SystemWorlds.h"
#include "core/UIChoiceFactory.h"
#include "helpers/WorldFixture.h"

namespace quillow {
namespace {

class WorldsTest : public WorldFixture {
  protected:
    // World 0 saved at `level0` with a balance; world 1's level stored as given (0: never played).
    void Store(int level0, int level1, const std::string& coins0 = "1500") {
        // Has to run before the scene is loaded, since the game takes its balance and level from
        // these keys at the start.
        host.prefs().SetString("0Coins", coins0);
        host.prefs().SetInt("0Lvl", level0);
        if (level1 > 0) {
            host.prefs().SetString("1Coins", "20");
            host.prefs().SetInt("1Lvl", level1);
        }
    }
    // Loads world 0 and quiets it. The first frame comes before the rest because the offline
    // earnings panel can open during the start and would then cover the chooser. The workers are
    // stopped so that no sale changes the balances the tests compare exactly.
    void Start() {
        Load(0);
        host.Frame();
        Find("Workers").SetActive(false);
        game().panelOfflineEarnings->SetActive(false);
        Lvl::In->CancelInvoke();  // a stored full bar must not level up under the chooser
    }
    void OpenChooser() {
        host.Tap(Find("ButtonWorlds"));
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Find("PanelWorlds").activeSelf());
    }
    // The path of a world's card with its closing slash, ready for the name of a child.
    std::string Card(int w) { return "PanelWorlds/Window/World" + std::to_string(w) + "/"; }
    // Taps the world's control and runs the new scene's first frame.
    void Choose(int w) {
        host.Tap(Find(Card(w) + "Play"));
        host.Frame();
    }
};

struct UnlockCase {
    int level0;
    int level1;
    bool open1;
    bool open2;
};

TEST_F(WorldsTest, EachWorldOpensAtItsLevelInTheWorldBefore) {
    // World 1 needs level 10 in world 0, and world 2 needs level 20 in world 1. Both limits are
    // tried from just below and exactly on them. Each gate looks only at the world directly
    // before: level 50 in world 0 does not help world 2, and 3/20 opens world 2 while world 1
    // stays closed.
    const UnlockCase cases[] = {
        {9, 0, false, false}, {10, 0, true, false}, {50, 19, true, false},
        {50, 20, true, true}, {3, 20, false, true},
    };
    for (const UnlockCase& c : cases) {
        // Store writes no keys for a world at level 0, so what an earlier case left there would
        // otherwise count as progress.
        host.prefs().DeleteAll();
        Store(c.level0, c.level1);
        Restart(0);
        host.Frame();
        game().panelOfflineEarnings->SetActive(false);
        Lvl::In->CancelInvoke();
        OpenChooser();
        const std::string at = std::to_string(c.level0) + "/" + std::to_string(c.level1);
        EXPECT_EQ(TextOf(Card(0) + "Coins"), "1.50K") << at;
        EXPECT_EQ(TextOf(Card(0) + "Name"), "MEADOW") << at;
        const bool open[2] = {c.open1, c.open2};
        const char* names[2] = {"WINTER", "AUTUMN"};
        const char* pictures[2] = {"world1", "world2"};
        for (int w = 1; w <= 2; ++w) {
            const bool isOpen = open[w - 1];
            GameObject& play = Find(Card(w) + "Play");
            EXPECT_EQ(play.GetComponent<Button>()->interactable, isOpen) << at << " world " << w;
            EXPECT_EQ(play.GetComponent<Image>()->sprite, isOpen ? "btn_green" : "btn_grey") << at;
            EXPECT_EQ(Find(Card(w) + "Coins").activeSelf(), isOpen) << at << " world " << w;
            EXPECT_EQ(Find(Card(w) + "Lock").activeSelf(), !isOpen) << at << " world " << w;
            EXPECT_EQ(Find(Card(w) + "CoinIcon").activeSelf(), isOpen) << at << " world " << w;
            EXPECT_EQ(TextOf(Card(w) + "Name"), isOpen ? names[w - 1] : "???") << at;
            // A closed world shows how far the world before has come; a world never played is
            // at level 1.
            EXPECT_EQ(Find(Card(w) + "Progress").activeSelf(), !isOpen) << at << " world " << w;
            if (!isOpen) {
                // For 9/0 the card of world 1 reads LEVEL 9 / 10, and that of world 2 reads LEVEL
                // 1 / 20, because the stored 0 is raised to 1.
                const int before = std::max(1, w == 1 ? c.level0 : c.level1);
                EXPECT_EQ(TextOf(Card(w) + "Progress"),
                          "LEVEL " + std::to_string(before) + " / " + std::to_string(10 * w))
                    << at;
            }
            EXPECT_EQ(Find(Card(w) + "Picture").GetComponent<Image>()->sprite,
                      isOpen ? pictures[w - 1] : "cloud")
                << at;
        }
        if (c.open1) {
            // An open world without a save shows a balance of 0 instead of an empty label.
            EXPECT_EQ(TextOf(Card(1) + "Coins"), c.level1 > 0 ? "20" : "0") << at;
        }
        host.Tap(Find("PanelWorlds/Window/Close"));
        EXPECT_FALSE(Find("PanelWorlds").activeSelf());
    }
}

// The caption under the level bar names the next world until this world's level opens it.
TEST_F(WorldsTest, TheLevelBarNamesTheNextWorldAndItsLevelUntilItOpens) {
    struct Case {
        int world;
        int level;
        const char* caption;
    };
    // The caption disappears exactly at the level that opens the next world, 10 in world 0 and 20
    // in world 1. World 2 is the last one and has no caption at any level tried.
    const Case cases[] = {{0, 1, "WINTER AT LEVEL 10"},
                          {0, 9, "WINTER AT LEVEL 10"},
                          {0, 10, ""},
                          {0, 30, ""},
                          {1, 1, "AUTUMN AT LEVEL 20"},
                          {1, 19, "AUTUMN AT LEVEL 20"},
                          {1, 20, ""},
                          {2, 1, ""},
                          {2, 25, ""}};
    for (const Case& c : cases) {
        const std::string at =
            "world " + std::to_string(c.world) + " level " + std::to_string(c.level);
        host.prefs().DeleteAll();
        Restart(c.world);
        host.Frame();
        if (c.level > 1) {
            // SetLvl adds levels to the current one, so from a fresh level 1 the step is one less
            // than the target.
            Lvl::In->SetLvl(c.level - 1);
            host.Frame();
        }
        ASSERT_EQ(Lvl::In->CurrentLvl, c.level) << at;
        const Text* caption = Find("TopBar/NextWorld").GetComponent<Text>();
        EXPECT_EQ(caption->text, c.caption) << at;
        // An empty caption also has its Text component disabled.
        EXPECT_EQ(caption->enabled(), !std::string(c.caption).empty()) << at;
    }
}

TEST_F(WorldsTest, ChoosingTheCurrentWorldOnlyClicks) {
    Store(10, 0);
    Start();
    OpenChooser();
    // Kept to compare after the tap: the same GameManager means that the scene was not loaded
    // again.
    const GameManager* root = GameManager::In;
    const int clicks = CountSound("ButtonClick");
    Choose(0);
    EXPECT_EQ(CountSound("ButtonClick"), clicks + 1);
    EXPECT_EQ(GameManager::In, root);
    EXPECT_EQ(host.engine().activeSceneName(), "Factory0");
    EXPECT_TRUE(Find("PanelWorlds").activeSelf());
    // Valid indices are 0 to 2. A refused request must also leave the current index as it was,
    // which the last line checks.
    EXPECT_THROW(SystemWorlds::In->LaunchWorld(3), std::invalid_argument);
    EXPECT_THROW(SystemWorlds::In->LaunchWorld(-1), std::invalid_argument);
    EXPECT_EQ(GameManager::currentIndexWorld, 0);
}

TEST_F(WorldsTest, AFirstVisitIsAFreshWorldAtOneAndAHalfTimesThePrices) {
    // Level 10 is just enough to open world 1, which has no save yet.
    Store(10, 0);
    Start();
    OpenChooser();
    // Emptied so that the first event found afterwards is the one sent by the switch. Its number
    // counts from 1: index 1 is reported as GoToWorld2.
    host.engineAnalytics.events.clear();
    Choose(1);
    ASSERT_EQ(host.engine().activeSceneName(), "Factory1");
    EXPECT_EQ(GameManager::currentIndexWorld, 1);
    EXPECT_EQ(host.engineAnalytics.events.front(), "GoToWorld2");
    EXPECT_EQ(game().coins, 0.0);
    EXPECT_EQ(Lvl::In->CurrentLvl, 1);
    for (const char* track : {"PROFIT", "WORKER", "FIELD"}) {
        EXPECT_EQ(Track(track).CurrentUpdate, 0) << track;
    }
    EXPECT_EQ(Track("PROFIT").AllCostUpdates[0], 1.5 * 125.0);
    EXPECT_EQ(Track("WORKER").AllCostUpdates[0], 1.5 * 1000.0);
    EXPECT_EQ(Track("FIELD").AllCostUpdates[0], 1.5 * 400.0);
    // 1.5 times 125 is 187.5, shown rounded as a whole number.
    EXPECT_EQ(TextOf("1PROFIT/cost"), "188");
    EXPECT_EQ(host.prefs().GetString("1Coins"), "0") << "the first visit saves at once";
}

TEST_F(WorldsTest, CoinsOfOneWorldNeverReachAnother) {
    // Opens worlds 1 and 2 together: 20 is over the 10 needed in world 0 and exactly the 20 needed
    // in world 1.
    Store(20, 20);
    Start();
    Income::In->ChangeCoins(100.0);
    OpenChooser();
    Choose(1);
    ASSERT_EQ(host.engine().activeSceneName(), "Factory1");
    EXPECT_EQ(game().coins, 20.0);
    Income::In->ChangeCoins(7.0);
    OpenChooser();
    // World 0 was left with 1500 + 100 coins, and world 1 now has 20 + 7. One card shows a world
    // that is not loaded, the other the running one, and both must be up to date.
    EXPECT_EQ(TextOf(Card(0) + "Coins"), "1.60K");
    EXPECT_EQ(TextOf(Card(1) + "Coins"), "27");
    host.engineAnalytics.events.clear();
    Choose(2);
    ASSERT_EQ(host.engine().activeSceneName(), "Factory2");
    EXPECT_EQ(host.engineAnalytics.events.front(), "GoToWorld3");
    // World 2 has no save, so it starts at 0 and takes nothing from the 27 coins of the world just
    // left.
    EXPECT_EQ(game().coins, 0.0);
    OpenChooser();
    Choose(0);
    ASSERT_EQ(host.engine().activeSceneName(), "Factory0");
    // Back in world 0 the balance is the one it was left with, untouched by the play in the other
    // two.
    EXPECT_EQ(game().coins, 1600.0);
    EXPECT_EQ(host.prefs().GetString("1Coins"), "27");
    EXPECT_EQ(host.prefs().GetString("2Coins"), "0");
}

TEST_F(WorldsTest, ThePrestigePanelFadesOutAndComesBackWhole) {
    Start();
    OpenChooser();
    host.Tap(Find("PanelWorlds/Window/ButtonPrestige"));
    GameObject& panel = Find("PanelPrestigeReward");
    ASSERT_TRUE(panel.activeSelf());
    host.Tap(panel);
    host.Tap(panel);  // ignored while it fades
    host.RunSeconds(0.5);
    EXPECT_TRUE(panel.activeSelf());
    // Half a second in, the panel is still there but its title is already partly transparent.
    EXPECT_LT(Find("PanelPrestigeReward/Title").GetComponent<Text>()->color.a, 1.0f);
    host.RunSeconds(0.55);
    // After 1.05 s the panel is hidden, and its parts are already opaque again, so that the next
    // opening does not show a faded panel.
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(Find("PanelPrestigeReward/Title").GetComponent<Text>()->color.a, 1.0f);
    EXPECT_EQ(Find("PanelPrestigeReward/Star").GetComponent<Image>()->color.a, 1.0f);
    // A further second gives anything still running the chance to disturb the hidden panel. Its
    // background must rest at its own partial alpha, and its button must accept taps again for the
    // next time.
    host.RunSeconds(1.0);
    EXPECT_FLOAT_EQ(panel.GetComponent<Image>()->color.a, 0.713f);
    EXPECT_TRUE(panel.GetComponent<Button>()->interactable);
    EXPECT_TRUE(Find("PanelWorlds").activeSelf()) << "the chooser stays open under it";
}

TEST_F(WorldsTest, ThePrestigePanelsWordsSitInsideItsCardClearOfTheRim) {
    Start();
    const GameObject& card = Find("PanelPrestigeReward/Backdrop");
    // The card picture's inner line runs about 70 units inside its box at this height.
    const float rim = 70.0f;
    for (const char* name : {"Title", "Winter", "Autumn", "Keep", "TapText"}) {
        const GameObject& label = Find(std::string("PanelPrestigeReward/") + name);
        // Centred lines: their boxes may be as wide as the card, but each line stays off the rim.
        const float offset = label.position().y - card.position().y;
        // Measured from the card's centre, so one check covers the top and the bottom rim. On a
        // card 600 high, for example, a label 40 high could sit at most 300 - 70 - 20 = 210 units
        // from the centre.
        EXPECT_LE(std::abs(offset) + label.size.y * 0.5f, card.size.y * 0.5f - rim) << name;
    }
}

}  // namespace
}  // namespace quillow

namespace quillow {
namespace {

class WorldMarkTest : public WorldFixture {};

TEST_F(WorldMarkTest, TheChooserMarksTheWorldThePlayerIsIn) {
    for (int world = 0; world < kWorldCount; ++world) {
        // Each world is loaded directly, without a save or a tap in the chooser, so the mark
        // depends on the running world alone.
        Load(world);
        for (int w = 0; w < kWorldCount; ++w) {
            // This search returns null when the child does not exist, so the other cards must lack
            // the label altogether and not merely hide it.
            const GameObject* here =
                Find("PanelWorlds/Window/World" + std::to_string(w)).Find("Here/Label");
            EXPECT_EQ(here != nullptr, w == world) << "card " << w << " in world " << world;
            // The expectation above does not stop the test, so a missing mark has to be kept from
            // being dereferenced.
            if (here != nullptr) {
                EXPECT_EQ(here->GetComponent<Text>()->text, "YOU ARE HERE");
            }
        }
    }
}

}  // namespace
}  // namespace quillow
