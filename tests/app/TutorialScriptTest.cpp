/*
 * Plays the tutorial script through the quillow program with a fixed seed and start, then reads
 * the JSON it prints to check where a new player ends up.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

using nlohmann::json;
using process::RunQuillow;

TEST(TutorialScriptTest, ANewPlayerIsGuidedToTheFirstUpgradeOnce) {
    const auto r =
        RunQuillow({"script", std::string(QUILLOW_TESTS_DIR) + "/scripts/tutorial.script", "--seed",
                    "4", "--start", "2027-03-01T08:00:00"});
    // Stops on failure, since the output may then hold no JSON to parse.
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(r.out);
    EXPECT_EQ(dump["tutorial"]["swipePending"], false);
    EXPECT_EQ(dump["prefs"]["QuillowTutorial"], 3);
    EXPECT_EQ(dump["objects"]["Canvas/TutorialWelcome"]["active"], false);
    EXPECT_EQ(dump["stepGuide"]["OpenPanelEarnings"], true);
}

}  // namespace
}  // namespace quillow
