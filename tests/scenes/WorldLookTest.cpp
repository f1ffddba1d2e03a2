#include <gtest/gtest.h>

#include <string>

#include "helpers/SceneValuesFixture.h"

namespace quillow {
namespace {

using WorldLookTest = SceneValuesFixture;

struct BadLook {
    const char* file;
    const char* from;
    const char* to;
    const char* named;
};

// Each world's look is scene data a designer edits: a look the scene cannot draw is refused with
// the entry named, never drawn half.
TEST_F(WorldLookTest, ALookTheSceneCannotDrawNamesTheEntry) {
    const BadLook cases[] = {
        {"world.json",
         "[[\"crop0_stage0\", \"crop0_stage1\", \"crop0_stage2\", \"crop0_stage3\"], ", "[",
         "/worlds/0/cropPictures"},
        {"world.json", "\"crop0_stage0\", \"crop0_stage1\", \"crop0_stage2\", \"crop0_stage3\"",
         "\"crop0_stage0\", \"crop0_stage1\", \"crop0_stage2\"", "/worlds/0/cropPictures"},
        {"world.json", "\"crop0_stage3\"]", "3]", "/worlds/0/cropPictures"},
        {"world.json", "\"background\": {\"value\": \"bg_sky\"", "\"background\": {\"value\": 1",
         "/worlds/0/background"},
        {"farmlife.json", "\"weatherCount\": {\"value\": 0,", "\"weatherCount\": {\"value\": -1,",
         "/worlds/0/weatherCount"},
        {"farmlife.json", "\"weatherCount\": {\"value\": 0,", "\"weatherCount\": {\"value\": 5,",
         "/worlds/0/weatherPictures"},
        {"farmlife.json", "\"weatherSizes\": {\"value\": [30]", "\"weatherSizes\": {\"value\": [0]",
         "/worlds/0/weatherSizes"},
        {"farmlife.json", "\"weatherSwayPeriod\": {\"value\": 3,",
         "\"weatherSwayPeriod\": {\"value\": 0,", "/worlds/0/weather"},
    };
    for (const BadLook& c : cases) {
        SCOPED_TRACE(c.to);
        ReplaceInValues(c.file, c.from, c.to);
        const std::string error = LoadError();
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        ReplaceInValues(c.file, c.from, c.from);
    }
    EXPECT_EQ(LoadError(), "");
}

}  // namespace
}  // namespace quillow
