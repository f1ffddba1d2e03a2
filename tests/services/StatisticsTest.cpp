/*
 * Drives the named statistics counters of a simulated game and checks what reaches the preferences
 * store and the screen. Most tests load a world, run a frame so that the counters are read from
 * the store, change them through the manager, and then quit, pause, let time pass or open the
 * panel. Stored values are text under "Statisticks" plus the counter's name. The order matters: a
 * change made before that first frame is overwritten by loading, and a pause that early stores
 * nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "core/NumberSystem.h"
#include "core/SystemWorlds.h"
#include "farm/SetupWorld.h"
#include "helpers/WorldFixture.h"
#include "persistence/SaveManager.h"
#include "scenes/SceneValues.h"
#include "services/Playtime.h"
#include "services/StatisticsManager.h"
#include "services/StatisticsScreen.h"

namespace quillow {
namespace {

// Half-second frames put the running time exactly on the seconds a test names.
class StatisticsTest : public WorldFixture {
  protected:
    StatisticsTest() { host.SetFrameSeconds(0.5f); }
    // Looked up afresh on each call, so a test that restarts or switches world never keeps a
    // reference from before.
    StatisticsManager& stats() { return *StatisticsManager::Instance; }
    // Returns the live entry, so a test can also write its Value. An unknown name throws, which
    // fails the test at once instead of comparing against a made-up zero.
    StatisticsManager::Entry& EntryOf(const std::string& name) {
        for (auto& entry : stats().Entries) {
            if (entry.Name == name) {
                return entry;
            }
        }
        throw std::runtime_error("no counter " + name);
    }
    void RunUntil(double runningSeconds) {
        while (host.engine().time().unscaledTime < runningSeconds) {
            host.Frame();
        }
        // The target must be a multiple of the half-second frame and not yet passed: 10.0 is hit
        // exactly, while 10.2 would stop at 10.5 and fail here. A failed ASSERT leaves only this
        // helper; the calling test goes on.
        ASSERT_DOUBLE_EQ(host.engine().time().unscaledTime, runningSeconds);
    }
    std::vector<std::string> EntryLabels() {
        std::vector<std::string> labels;
        for (const auto& child : Find("PanelStatistics/Window/Entries").children()) {
            labels.push_back(child->GetComponent<Text>()->text);
        }
        return labels;
    }
};

// The values sit where the text form changes: fifteen nines are still written out in full while
// 1e15 turns to an exponent, a third needs sixteen digits, and the largest double must not
// overflow when read back. The comparisons are exact, so a digit lost in the text fails.
TEST_F(StatisticsTest, CountersAreStoredAtQuitAsTextThatReadsBackExactly) {
    const struct {
        const char* name;
        double value;
        const char* stored;
        double restored;
    } cases[] = {
        {"Playtime", 754.6, "754.6", 754.6},
        {"Earned", -12.5, "-12.5", -12.5},
        {"Upgrades", 999999999999999.0, "999999999999999", 999999999999999.0},
        {"Workers", 1e15, "1E+15", 1e15},
        {"Speed Up Workers", 1.0 / 3.0, "0.3333333333333333", 1.0 / 3.0},
        {"Boost Consumed", 123456789012345678.0, "1.2345678901234568E+17", 123456789012345678.0},
        {"Offline Earningns", std::numeric_limits<double>::max(), "1.7976931348623157E+308",
         std::numeric_limits<double>::max()}};
    Load(0);
    host.Frame();
    for (const auto& c : cases) {
        EntryOf(c.name).Value = c.value;
    }
    EXPECT_FALSE(host.prefs().HasKey("StatisticksPlaytime")) << "nothing is stored before quit";
    host.engine().ApplicationQuit();
    for (const auto& c : cases) {
        EXPECT_EQ(host.prefs().GetString(std::string("Statisticks") + c.name), c.stored) << c.name;
    }
    Restart(0);
    host.Frame();
    for (const auto& c : cases) {
        EXPECT_EQ(EntryOf(c.name).Value, c.restored) << c.name;
    }
}

// A mend: a paused game may be ended without a quit, and the counters must not go with it.
TEST_F(StatisticsTest, PausingStoresTheCountersSoAKillAfterwardsKeepsThem) {
    Load(0);
    host.engine().ApplicationPause(true);
    // Storing at this point would put counters not yet read over the saved ones.
    EXPECT_FALSE(host.prefs().HasKey("StatisticksUpgrades")) << "not before they were loaded";
    host.engine().ApplicationPause(false);
    host.Frame();
    stats().Increase("Upgrades", 41.0);
    stats().Increase("Earned", 1234.5);
    host.engine().ApplicationPause(true);
    // Killed while paused: the next start finds the store as the pause committed it.
    const auto atKill = host.prefs().Entries();
    // The snapshot is taken before the scene goes, so whatever unloading might still write is
    // thrown away by DeleteAll and cannot pass for the pause's own work.
    host.engine().UnloadScene();
    ResetGameStatics();
    host.prefs().DeleteAll();
    for (const auto& [key, value] : atKill) {
        // Entries are put back with the setter of the type they were stored as. The last branch
        // takes what is left to be a float; std::get would throw for another type.
        if (const auto* text = std::get_if<std::string>(&value)) {
            host.prefs().SetString(key, *text);
        } else if (const auto* whole = std::get_if<int32_t>(&value)) {
            host.prefs().SetInt(key, *whole);
        } else {
            host.prefs().SetFloat(key, std::get<float>(value));
        }
    }
    Load(0);
    host.Frame();
    EXPECT_EQ(EntryOf("Upgrades").Value, 41.0);
    EXPECT_EQ(EntryOf("Earned").Value, 1234.5);
}

// A game may end with no pause or quit (a desktop loses power): counters changed during play are
// committed within the scene values' interval of play, each time they change.
TEST_F(StatisticsTest, ChangedCountersAreCommittedWithinTheIntervalOfPlay) {
    Load(0);
    host.Frame();
    // Read from the scene's own data, so the test follows a changed interval.
    const double interval =
        SceneValues::Load(std::filesystem::path(QUILLOW_SOURCE_DATA_DIR) / "scenes" / "world.json")
            .Number("/statistics/storeSeconds");
    ASSERT_GE(interval, 1.0);
    for (double upgrades : {3.0, 5.0}) {
        SCOPED_TRACE(upgrades);
        host.RunSeconds(0.5);
        // Increase takes a difference: 3 - 0 = 3 in the first round, then 5 - 3 = 2. The second
        // round shows that committing goes on after the first time.
        stats().Increase("Upgrades", upgrades - stats().ValueOf("Upgrades"));
        const double changedAt = host.engine().time().unscaledTime;
        // Twice the interval caps the wait, so a counter that is never stored fails the checks
        // below instead of looping forever.
        while (host.prefs().GetString("StatisticksUpgrades") !=
                   NumberSystem::StoredFormat(upgrades) &&
               host.engine().time().unscaledTime < changedAt + 2.0 * interval) {
            host.Frame();
        }
        // The extra 0.5 is one frame, as the commit can only land on a frame boundary.
        EXPECT_LE(host.engine().time().unscaledTime, changedAt + interval + 0.5);
        EXPECT_EQ(host.prefs().GetString("StatisticksUpgrades"),
                  NumberSystem::StoredFormat(upgrades));
        EXPECT_FALSE(host.prefs().Dirty()) << "committed with that frame";
    }
}

TEST_F(StatisticsTest, AStoredCounterThatIsNotANumberCountsFromZeroAndTheOthersStillLoad) {
    host.prefs().SetString("StatisticksUpgrades", "lots");
    host.prefs().SetString("StatisticksWorkers", "4");
    Load(0);
    StatisticsManager::Instance->Increase("Upgrades", 7.0);  // before loading: overwritten
    host.Frame();
    EXPECT_EQ(EntryOf("Upgrades").Value, 0.0);
    // Loading that gave up at the unreadable text would leave this counter without its 4.
    EXPECT_EQ(EntryOf("Workers").Value, 4.0);
}

TEST_F(StatisticsTest, OpeningThePanelListsEveryCounterInItsViewAfterAddingThePlayTime) {
    Load(0);
    Find("Workers").SetActive(false);  // nothing earned meanwhile
    RunUntil(10.0);
    EXPECT_TRUE(Find("PanelStatistics/Window/Entries").children().empty())
        << "no labels before the first opening";
    host.Tap(Find("ButtonStatistics"));
    EXPECT_TRUE(Find("PanelStatistics").activeSelf());
    // The tap lands on the frame after 10 s.
    EXPECT_EQ(EntryLabels(),
              (std::vector<std::string>{"Playtime: 10s.", "Earned: 0", "Upgrades: 0", "Workers: 0",
                                        "Speed Up Workers: 0", "Boost Consumed: 0",
                                        "Offline Earnings: 0"}));

    host.Tap(Find("PanelStatistics/Window/Close"));
    EXPECT_FALSE(Find("PanelStatistics").activeSelf());
    stats().Increase("Earned", 1500.0);
    stats().Increase("Upgrades", 12.0);
    stats().Increase("Workers", -2.7);
    stats().Increase("Offline Earningns", 2'500'000.0);
    // A name with no counter is ignored: nothing is thrown, and the label count below stays at
    // seven.
    stats().Increase("No Such Counter", 5.0);
    // The changes were made while the panel was closed, so this opening has to refresh the texts
    // of the labels already there.
    host.Tap(Find("ButtonStatistics"));
    const std::vector<std::string> labels = EntryLabels();
    ASSERT_EQ(labels.size(), 7u) << "the labels are made once";
    EXPECT_EQ(labels[1], "Earned: 1.5K");
    EXPECT_EQ(labels[2], "Upgrades: 12");
    EXPECT_EQ(labels[3], "Workers: -2") << "truncated toward zero";
    EXPECT_EQ(labels[6], "Offline Earnings: 2.5M")
        << "the caption is spelt right, the key as stored";
}

TEST_F(StatisticsTest, PlayTimeCountsUpToEachOpeningOnceAcrossAWorldSwitch) {
    Load(0);
    host.Frame();
    auto* playtime = Find("Playtime").GetComponent<Playtime>();
    for (double at : {10.0, 25.0, 40.0}) {
        RunUntil(at);
        // Only the time since the last opening is added: 10, then 15, then 15, making 40. Adding
        // the whole running time at each opening would give 75.
        playtime->OnClick_OpenStatisticsPanel();
    }
    EXPECT_EQ(EntryOf("Playtime").Value, 40.0);

    // A world switch neither forgets the run's counts nor counts the same seconds again.
    stats().Increase("Upgrades", 3.0);
    SystemWorlds::In->LaunchWorld(1);
    host.Frame();
    ASSERT_EQ(GameManager::currentIndexWorld, 1);
    EXPECT_EQ(EntryOf("Upgrades").Value, 3.0);
    EXPECT_EQ(EntryOf("Playtime").Value, 40.0);
    RunUntil(50.0);
    // The component is found again because the earlier pointer belongs to the world that was left.
    // This opening adds 50 - 40 = 10.
    Find("Playtime").GetComponent<Playtime>()->OnClick_OpenStatisticsPanel();
    EXPECT_EQ(EntryOf("Playtime").Value, 50.0);
}

TEST_F(StatisticsTest, ErasingTheSaveErasesTheCountersToo) {
    Load(0);
    host.Frame();
    stats().Increase("Upgrades", 3.0);
    host.engine().ApplicationQuit();
    // Makes sure there is something stored to erase; otherwise the checks below would pass for
    // nothing.
    ASSERT_EQ(host.prefs().GetString("StatisticksUpgrades"), "3");
    SaveManager::In->DeleteSave();
    host.Frame();
    // Checked a frame after the deletion, so a counter still holding 3 and written back in that
    // frame would show.
    EXPECT_FALSE(host.prefs().HasKey("StatisticksUpgrades"));
    EXPECT_EQ(EntryOf("Upgrades").Value, 0.0);
}

TEST_F(StatisticsTest, SummaryShowsIncomeWorkersAndThePermanentBonuses) {
    Load(0);
    Find("Workers").SetActive(false);  // no picking changes the income meanwhile
    game().offlineEarningsOneSecond = 1500.0;
    host.Frame();
    EXPECT_EQ(StatisticsScreen::In->coin->text, "x2");
    EXPECT_EQ(StatisticsScreen::In->offlineCoin->text, "x2");
    EXPECT_EQ(StatisticsScreen::In->speedWorkers->text, "120%");
    host.Frame();  // the root's delayed refresh, 0.5 s after its creation
    EXPECT_EQ(StatisticsScreen::In->income->text, "1.5K/s");
    // Compared with the live list, not a fixed number, so the test does not depend on how many
    // workers the world starts with.
    EXPECT_EQ(StatisticsScreen::In->amountWorkers->text,
              std::to_string(game().SetupWorld->Workers.size()));
    EXPECT_EQ(StatisticsScreen::In->speedWorkers->text, "120%") << "set once a run";
}

}  // namespace
}  // namespace quillow
