/*
 * Removes tutorial.json or spoils one entry at a time, and checks that the load error names the
 * file and the place of the bad value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpers/SceneValuesFixture.h"

namespace quillow {
namespace {

using TutorialSceneTest = SceneValuesFixture;

TEST_F(TutorialSceneTest, AMissingFileOrAValueTheGuideCannotUseFailsTheLoadNamingIt) {
    EXPECT_EQ(LoadError(), "");
    std::filesystem::remove(Values("tutorial.json"));
    EXPECT_NE(LoadError().find("tutorial.json"), std::string::npos);

    // The cases cover a point with one coordinate, a zero time, a zero reach, an unknown name, a
    // bare string in place of a pair, and a negative duration.
    const struct {
        const char* from;
        const char* to;
        const char* named;
    } cases[] = {
        {"\"swipeFrom\": {\"value\": [-376, 19]", "\"swipeFrom\": {\"value\": [-376]",
         "/layout/swipeFrom"},
        {"\"tapSeconds\": {\"value\": [0.45, 0.45]", "\"tapSeconds\": {\"value\": [0, 0.45]",
         "/layout/tapSeconds"},
        {"\"reach\": 40,", "\"reach\": 0,", "/shines/effects"},
        {"[\"lvlUp2\", \"BoxIndicator\"]", "[\"lvlUp2\", \"Sparkle\"]", "/shines/whileShown"},
        {"\"UpgradesBtn\": {\"value\": [\"PROFIT\", true]",
         "\"UpgradesBtn\": {\"value\": \"PROFIT\"", "/shines/manager/UpgradesBtn"},
        {"\"duration\": {\"value\": 0.6", "\"duration\": {\"value\": -1", "/shines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        ReplaceInValues("tutorial.json", c.from, c.to);
        const std::string error = LoadError();
        EXPECT_NE(error.find("tutorial.json"), std::string::npos) << error;
        // This is a substring search, so a short path such as /shines also accepts an error that
        // names an entry beneath it.
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace quillow
