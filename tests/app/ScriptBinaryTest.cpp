#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunQuillow.h"
#include "core/NumberSystem.h"
#include "platform/Services.h"

namespace quillow {
namespace {

using nlohmann::json;
using process::ProcessResult;
using process::RunQuillow;

const std::string kScripts = std::string(QUILLOW_TESTS_DIR) + "/scripts/";

// Every output line has to be one complete JSON document, because json::parse throws on anything
// else, a blank line included.
std::vector<json> Dumps(const ProcessResult& r) {
    std::vector<json> dumps;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        dumps.push_back(json::parse(line));
    }
    return dumps;
}

// Counts the entries equal to the whole text, so a longer name that merely contains it is not
// counted.
int Count(const json& list, const std::string& what) {
    int n = 0;
    for (const auto& e : list) {
        n += e == what ? 1 : 0;
    }
    return n;
}

TEST(ScriptBinaryTest, CollectingTheFieldAndBuyingAProfitLevelShowsInTheDumpAndTheSave) {
    const auto r = RunQuillow({"script", kScripts + "collect_and_buy.script", "--seed", "3",
                               "--start", "2027-01-01T10:00:00"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 2u);
    const json& before = dumps[0];
    const json& after = dumps[1];

    // Every coin collected, by hand, by the worker or from a customer, came with as much
    // experience; the banker's laps paid coins alone.
    const auto banker = [](const json& dump) {
        return dump["banker"]["laps"].get<double>() * dump["banker"]["Profit"].get<double>();
    };
    EXPECT_GT(banker(before), 0.0);
    // Sums of tenths of a coin, added in another order, differ only in the last bits.
    EXPECT_NEAR(before["level"]["CurrentExp"].get<double>(),
                before["coins"].get<double>() - banker(before), 1e-6);
    // The worker picked part of the field in the two minutes it took to ripen; the swipe the rest.
    EXPECT_GT(Count(before["sounds"], "Collect"), 40);
    EXPECT_EQ(Count(before["sounds"], "Collect"), Count(before["haptics"], "Light"));
    // The swipe ends on a crop the worker had picked again: (profit -0.85 + stage 2) x value 1.
    EXPECT_DOUBLE_EQ(before["offlineEarningsOneSecond"].get<double>(), 1.15);

    // The purchase charged exactly the price; a worker's pick in that frame adds to both sides.
    EXPECT_NEAR(
        after["level"]["CurrentExp"].get<double>() + banker(after) - after["coins"].get<double>(),
        125.0, 1e-6);
    EXPECT_EQ(after["tracks"]["0PROFIT"]["CurrentUpdate"], 1);
    EXPECT_EQ(after["tracks"]["0PROFIT"]["value"], 2.0);
    EXPECT_EQ(after["tracks"]["0PROFIT"]["price"], 125.0 * 1.409999966621399);
    EXPECT_EQ(after["objects"]["Canvas/TopBar/TextCoins"]["text"],
              NumberSystem::OutputTwoNumbers(after["coins"].get<double>()));
    EXPECT_EQ(std::stod(after["prefs"]["0Coins"].get<std::string>()), after["coins"].get<double>());
    // The start sent the version label's text first.
    EXPECT_EQ(after["events"],
              json({after["objects"]["Canvas/PanelSettings/Window/versionText"]["text"],
                    "UpgradeProfit1"}));
    EXPECT_EQ(Count(after["sounds"], "Upgrade"), 1);
}

TEST(ScriptBinaryTest, ARestartShowsTheSavedStateBackAndAGivenDataDirKeepsIt) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillow-restart-test-" + std::to_string(::getpid()));
    // A folder left by an earlier run under the same process id would bring its old save into this
    // one.
    std::filesystem::remove_all(dir);
    const auto r = RunQuillow({"script", kScripts + "restart.script", "--seed", "3", "--start",
                               "2027-01-01T10:00:00", "--data-dir", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["clock"], "2027-01-01T10:10:00");
    EXPECT_EQ(dumps[0]["workers"].size(), 2u);
    EXPECT_EQ(dumps[0]["prefs"]["0SaveUpdates"], "0PROFIT=0,0WORKER=1,0FIELD=0,");

    ASSERT_TRUE(std::filesystem::exists(dir / "prefs.db"));
    // This process gets neither a seed nor a command that changes anything, so the balance and the
    // worker level it expects have to come from the folder the first process left.
    const auto again =
        RunQuillow({"script", "-", "--data-dir", dir.string()},
                   "expect coins == 500\nexpect tracks.0WORKER.CurrentUpdate == 1\n");
    EXPECT_EQ(again.status, 0) << again.err;
    std::filesystem::remove_all(dir);
}

// What the quit's save writes, planted by hand before a restart, is what the next start reads:
// the hand edit lands after that save.
TEST(ScriptBinaryTest, PrefsGivenBeforeARestartOutliveTheQuitsSave) {
    const struct {
        const char* planted;
        const char* expected;
    } cases[] = {
        {"pref 0Coins string 5555\n", "expect coins == 5555\n"},
        {"pref 0Lvl int 5\n", "expect level.CurrentLvl == 5\n"},
        {"pref 0Exp string 77\n", "expect level.CurrentExp == 77\n"},
        {"pref 0SaveUpdates string 0PROFIT=3,0WORKER=1,0FIELD=2,\n",
         "expect tracks.0PROFIT.CurrentUpdate == 3\nexpect tracks.0WORKER.CurrentUpdate == 1\n"
         "expect tracks.0FIELD.CurrentUpdate == 2\n"},
        // Boost time is kept from level 2 on; the hour away is taken off it.
        {"pref 0Lvl int 2\npref TimeBoostOffline int 10000\n",
         "expect offlineTimeBoost.TotalSecons == 6400\n"},
        {"pref StatisticksEarned string 12315\npref StatisticksUpgrades string 17\n",
         "expect statistics.counters.Earned == 12315\nexpect statistics.counters.Upgrades == 17\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planted);
        // Frames run first, so the game has state of its own to save over the planted entries.
        const std::string script = std::string("wait 20\n") + c.planted + "restart 3600\n" +
                                   c.expected + "frames 2\nrestart\n" + c.expected;
        const auto r = RunQuillow({"script", "-", "--seed", "3"}, script);
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST(ScriptBinaryTest, APrefFollowedByAFrameIsAnEditTheGamesOwnSaveOverwrites) {
    const auto r = RunQuillow({"script", "-", "--seed", "3"},
                              "pref 0Coins string 5555\npref 0Lvl int 5\nframes 1\nrestart\n"
                              "expect coins == 0\nexpect level.CurrentLvl == 1\n"
                              // A frame ran, then a new edit: only the new one is planted.
                              "pref 0Coins string 5555\nframes 1\npref 0Lvl int 4\nrestart\n"
                              "expect coins == 0\nexpect level.CurrentLvl == 4\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ScriptBinaryTest, PrefsAfterTheLastFrameOfARunAreThereForTheNextRun) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillow-planted-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto plant = RunQuillow({"script", "-", "--data-dir", dir.string()},
                                  "wait 1\npref 0Coins string 5555\npref 0Lvl int 3\n");
    ASSERT_EQ(plant.status, 0) << plant.err;
    const auto next = RunQuillow({"script", "-", "--data-dir", dir.string()},
                                 "expect coins == 5555\nexpect level.CurrentLvl == 3\n");
    EXPECT_EQ(next.status, 0) << next.err;
    std::filesystem::remove_all(dir);
}

// Headless plays that once crashed the game or lost what it had reached.
TEST(ScriptBinaryTest, PlaysThatOnceCrashedOrLostStateRunToTheirEnd) {
    const char* scripts[] = {
        // A world switch in the frame where the visitors' check repeats.
        "pref QuillowTutorial int 3\nframes 59\nworld 1\nexpect world == 1\n",
        // A level gained with no coin change, then the window closed.
        "setlvl 2\nexpect level.CurrentLvl == 3\nrestart\nexpect level.CurrentLvl == 3\n",
        // A level gained with no coin change, then a world switch and back, which reloads the
        // world from the store.
        "pref QuillowTutorial int 3\nsetlvl 11\nframes 1\nworld 1\nworld 0\n"
        "expect level.CurrentLvl == 12\n",
        // The balance at the overflow clamp.
        "grant 1e308\ngrant 1e308\nrestart\nexpect coins == 1.7976931348623157e308\n",
    };
    for (const char* script : scripts) {
        const auto r = RunQuillow({"script", "-", "--seed", "1"}, script);
        EXPECT_EQ(r.status, 0) << script << r.err;
    }
}

TEST(ScriptBinaryTest, ScriptErrorsNameFileAndLineAndExitWithTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"script", kScripts + "bad_line.script"},
         "",
         kScripts + "bad_line.script:3: error: unknown command \"harvest\"\n"},
        {{"script", "-"},
         "wait 1\n\ntap\n",
         "<stdin>:3: error: tap takes 1 value, not 0: tap NAME\n"},
        {{"script", "-"}, "wait 1.5s\n", "<stdin>:1: error: \"1.5s\" is not a number\n"},
        {{"script", "-"},
         "wait 1\ntap BuyEverything\n",
         "<stdin>:2: error: no object named \"BuyEverything\" in scene Factory0\n"},
        {{"script", "-"},
         "# the level-up panel is closed at start\ntap PanelBonusLvlUp/Window/buttonFreeCollect\n",
         "<stdin>:2: error: \"PanelBonusLvlUp/Window/buttonFreeCollect\" is not shown (it or a "
         "parent is inactive)\n"},
    };
    for (const Case& c : cases) {
        // Names the script in any failure, since all cases run through the same checks.
        SCOPED_TRACE(c.input);
        const auto r = RunQuillow(c.args, c.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

TEST(ScriptBinaryTest, AFailedExpectExitsWithOneShowingBothValuesAndRunsNoFurther) {
    const auto r = RunQuillow({"script", "-"},
                              "grant 1500\nexpect objects.TextCoins.text == \"1.05K\"\ndump\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "<stdin>:2: expect failed: objects.TextCoins.text == \"1.05K\", but "
              "objects.TextCoins.text is \"1.50K\"\n");
    EXPECT_EQ(r.out, "");
}

TEST(ScriptBinaryTest, TheDocumentedExampleRunsAsShown) {
    const auto r = RunQuillow(
        {"script", kScripts + "example.script", "--seed", "1", "--start", "2027-05-01T09:00:00"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["clock"], "2027-05-01T10:00:00");
    // The balance is the experience (every coin the crops and customers paid) with the grant,
    // less the price, and the banker's laps, which pay 30 coins each and no experience.
    const double banker = dumps[0]["coins"].get<double>() -
                          (dumps[0]["level"]["CurrentExp"].get<double>() + 100.0 - 125.0);
    EXPECT_GE(banker, 30.0);
    // Sums of tenths of a coin leave a rounding error far below a coin.
    EXPECT_NEAR(std::remainder(banker, 30.0), 0.0, 1e-6);
}

#ifdef QUILLOW_HAS_DESKTOP
TEST(ScriptBinaryTest, ShotDrawsTheScreenTheScriptEndsOn) {
    const auto png = std::filesystem::temp_directory_path() /
                     ("quillow-shot-test-" + std::to_string(::getpid()) + ".png");
    const auto r =
        RunQuillow({"shot", png.string(), "--script", "-", "--size", "270x480", "--seed", "1"},
                   "grant 1500\nexpect objects.TextCoins.text == 1.50K\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto picture = DecodePng(process::ReadWhole(png));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 270);
    EXPECT_EQ(picture->height, 480);
    std::filesystem::remove(png);

    const auto failed = RunQuillow({"shot", png.string(), "--script", "-"}, "expect coins == 1\n");
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(std::filesystem::exists(png));
}
#endif

}  // namespace
}  // namespace quillow
