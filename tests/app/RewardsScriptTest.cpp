/*
 * Plays one script of rewards and world changes through the quillow binary, then checks in its
 * final dump what the cold start shows and what the save holds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

using nlohmann::json;
using process::RunQuillow;

TEST(RewardsScriptTest, ALevelTenPlayerOpensWinterAndAColdStartComesBackInWorldZero) {
    const auto r =
        RunQuillow({"script", std::string(QUILLOW_TESTS_DIR) + "/scripts/rewards_and_worlds.script",
                    "--seed", "2", "--start", "2027-01-01T10:00:00"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole output is parsed as one document, so the script may print just one dump.
    const json dump = json::parse(r.out);
    EXPECT_EQ(dump["worlds"]["open"], json::parse("[0, 1]"));
    EXPECT_EQ(dump["worlds"]["chooserOpen"], false);
    EXPECT_EQ(dump["rewardPanel"]["open"], false);
    EXPECT_EQ(dump["rewardPanel"]["rewardCoins"], 0.0) << "a fresh scene's panel holds nothing";
    // World 1 was new, so its rate of 0 became the stored rate: ten minutes away offer nothing.
    EXPECT_EQ(dump["offlineEarningsOneSecond"], 0.0);
    EXPECT_EQ(dump["bonusPanels"]["PanelOfflineEarnings"]["FreeCoins"], 0.0);
    // The time away is still counted and shown, even though the rate of 0 makes the offer 0.
    EXPECT_EQ(dump["objects"]["Canvas/PanelOfflineEarnings/Window/TextOfflineTime"]["text"],
              "0d : 0h : 10m : 0s");
    // Levels are saved per world number, so world 1 at level 1 leaves world 0 at level 10.
    EXPECT_EQ(dump["prefs"]["1Lvl"], 1);
    EXPECT_EQ(dump["prefs"]["0Lvl"], 10);
}

}  // namespace
}  // namespace quillow
