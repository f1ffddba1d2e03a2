/*
 * Spoils boosters.json and checks that the scene load then fails with an error naming the file
 * and, for a single bad value, the path of an entry too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpers/SceneValuesFixture.h"

namespace quillow {
namespace {

using BoostersSceneTest = SceneValuesFixture;

TEST_F(BoostersSceneTest, AMissingOrBrokenFileFailsTheLoadNamingIt) {
    EXPECT_EQ(LoadError(), "");
    std::filesystem::remove(Values("boosters.json"));
    EXPECT_NE(LoadError().find("boosters.json"), std::string::npos);
    // Without its opening brace the object's closing brace has no partner, so the text no longer
    // parses as JSON.
    ReplaceInValues("boosters.json", "\"ads\": {", "\"ads\": ");
    EXPECT_NE(LoadError().find("boosters.json"), std::string::npos);
}

TEST_F(BoostersSceneTest, AValueTheGameCannotUseNamesItsEntry) {
    const struct {
        const char* from;
        const char* to;
        const char* named;
    } cases[] = {
        {"\"4a7c0f36\"", "\"4A7C0F36\"", "/ads/androidAppKey"},
        {"\"closeGraceSeconds\": {\"value\": 0.5", "\"closeGraceSeconds\": {\"value\": \"half\"",
         "/ads/closeGraceSeconds"},
        {"\"frequency\": {\"value\": 15", "\"frequency\": {\"value\": -1", "/boosters/frequency"},
        {"\"effectDuration\": {\"value\": 300", "\"effectDuration\": {\"value\": 0",
         "/boosters/kinds/0"},
        {"\"backgound\": {\"value\": \"#ffd89a\"", "\"backgound\": {\"value\": \"gold\"",
         "/banner/types/0/backgound"},
    };
    // No case undoes the one before, so each replacement has to start from the unspoiled text;
    // otherwise an earlier entry could be the one named. The zero effectDuration is reported at
    // its booster kind, not at the field.
    for (const auto& c : cases) {
        ReplaceInValues("boosters.json", c.from, c.to);
        const std::string error = LoadError();
        EXPECT_NE(error.find("boosters.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace quillow
