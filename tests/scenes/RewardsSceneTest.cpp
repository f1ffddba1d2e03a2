/*
 * Spoils the rewards and world values files one entry at a time and checks that loading the scene
 * fails with an error that tells a designer where to look. ReplaceInValues writes the spoiled text
 * and LoadError returns the load's message, which is empty when the load succeeds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpers/SceneValuesFixture.h"

namespace quillow {
namespace {

using RewardsSceneTest = SceneValuesFixture;

// The clean load comes first, so the later errors can only come from what was done to the file.
TEST_F(RewardsSceneTest, AMissingOrBrokenRewardsFileFailsTheLoadNamingIt) {
    EXPECT_EQ(LoadError(), "");
    std::filesystem::remove(Values("rewards.json"));
    EXPECT_NE(LoadError().find("rewards.json"), std::string::npos);
    // Dropping the opening brace leaves text that is no longer JSON, so this covers a parse
    // failure where the step before covers an absent file.
    ReplaceInValues("rewards.json", "\"worlds\": {", "\"worlds\": ");
    EXPECT_NE(LoadError().find("rewards.json"), std::string::npos);
}

// Replacing `from` by `to` spoils the file, and `named` is the path the error must contain.
struct BadEntry {
    const char* from;
    const char* to;
    const char* named;
};

TEST_F(RewardsSceneTest, AnEntryTheChooserCannotUseNamesTheEntry) {
    const BadEntry cases[] = {
        {"\"AmountWorlds\": {\"value\": 3", "\"AmountWorlds\": {\"value\": 4",
         "/worlds/AmountWorlds"},
        {"[\"world0\", \"world1\", \"world2\"]", "[\"world0\"]", "/worlds"},
        {"\"burst\": {\"value\": 28", "\"burst\": {\"value\": \"many\"", "/coinBurst/burst"},
        // A caption that lost the slot the game fills in would hide the number it is there for.
        {"LEVEL {level} / {required}", "LEVEL {level} / 20", "/worlds/progressText"},
        {"{world} AT LEVEL {level}", "WINTER AT LEVEL 10", "/worlds/nextWorldText"},
    };
    for (const BadEntry& c : cases) {
        ReplaceInValues("rewards.json", c.from, c.to);
        const std::string error = LoadError();
        EXPECT_NE(error.find("rewards.json"), std::string::npos) << error;
        // The file name alone would match a failure at another entry, so the path is checked too.
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

using WorldCaptionValuesTest = SceneValuesFixture;

// Only one caption loses its slot while its neighbour keeps "{}", so a single bad caption must be
// enough to refuse the file.
TEST_F(WorldCaptionValuesTest, AnUpgradeCaptionWithoutItsGainSlotNamesTheEntry) {
    ReplaceInValues("world.json", "\"+{} WORKER\", \"+{} BERRIES\"]",
                    "\"+1 WORKER\", \"+{} BERRIES\"]");
    const std::string error = LoadError();
    EXPECT_NE(error.find("world.json: /worlds/0/upgradeCaptions"), std::string::npos) << error;
}

}  // namespace
}  // namespace quillow
