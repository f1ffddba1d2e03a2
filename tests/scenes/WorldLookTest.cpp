/*
 * Checks that the worlds' looks can be drawn, from two sides. One test spoils entries in the
 * values files and expects the load to name the file and the entry. The other loads each world,
 * gathers the picture names its objects, templates and crops use into one set, and looks for a
 * matching file in the source art folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "farm/GameData.h"
#include "farm/PlantData.h"
#include "helpers/SceneValuesFixture.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {
namespace {

using WorldLookTest = SceneValuesFixture;

// One spoiled entry: `from` is replaced by `to` in `file`, and the error must contain `named`.
struct BadLook {
    const char* file;
    const char* from;
    const char* to;
    const char* named;
};

// Each world's look is scene data a designer edits: a look the scene cannot draw is refused with
// the entry named, never drawn half.
TEST_F(WorldLookTest, ALookTheSceneCannotDrawNamesTheEntry) {
    // The entry named is not always the one edited. Raising weatherCount from 0 to 5 is reported
    // at weatherPictures, and the zero sway period is matched by the shorter path
    // "/worlds/0/weather", which also fits longer names that begin with it.
    const BadLook cases[] = {
        {"world.json",
         "[[\"crop0_stage0\", \"crop0_stage1\", \"crop0_stage2\", \"crop0_stage3\"], ", "[",
         "/worlds/0/cropPictures"},
        {"world.json", "\"crop0_stage0\", \"crop0_stage1\", \"crop0_stage2\", \"crop0_stage3\"",
         "\"crop0_stage0\", \"crop0_stage1\", \"crop0_stage2\"", "/worlds/0/cropPictures"},
        {"world.json", "\"crop0_stage3\"]", "3]", "/worlds/0/cropPictures"},
        {"world.json", "\"upgradedSoil\": {\"value\": \"soil_upgraded\"",
         "\"upgradedSoil\": {\"value\": 1", "/worlds/0/upgradedSoil"},
        {"world.json", "\"background\": {\"value\": \"bg_sky\"", "\"background\": {\"value\": 1",
         "/worlds/0/background"},
        {"farmlife.json", "\"weatherCount\": {\"value\": 0,", "\"weatherCount\": {\"value\": -1,",
         "/worlds/0/weatherCount"},
        {"farmlife.json", "\"weatherCount\": {\"value\": 0,", "\"weatherCount\": {\"value\": 5,",
         "/worlds/0/weatherPictures"},
        {"farmlife.json", "\"weatherSizes\": {\"value\": [30]", "\"weatherSizes\": {\"value\": [0]",
         "/worlds/0/weatherSizes"},
        {"farmlife.json", "\"band\": {\"value\": [0, 0, 1140, 2000]",
         "\"band\": {\"value\": [0, 0, 1140, 0]", "/weather/band"},
        {"farmlife.json", "\"seed\": {\"value\": 7", "\"seed\": {\"value\": -7", "/weather/seed"},
        {"farmlife.json", "\"weatherSwayPeriod\": {\"value\": 3,",
         "\"weatherSwayPeriod\": {\"value\": 0,", "/worlds/0/weather"},
    };
    for (const BadLook& c : cases) {
        SCOPED_TRACE(c.to);
        ReplaceInValues(c.file, c.from, c.to);
        const std::string error = LoadError();
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        // Replacing the text by itself puts the good file back. The cases move between two files,
        // so a file left spoiled could cause the next case's error, and the clean load at the end
        // would fail.
        ReplaceInValues(c.file, c.from, c.from);
    }
    EXPECT_EQ(LoadError(), "");
}

// A picture missing from the art is drawn as a grey box with only a warning in the log, so every
// picture a world's scene names is looked for here: its objects and templates, its crops' stages
// and soils, and the walking frame of every worker.
TEST_F(WorldLookTest, EveryPictureAWorldNamesIsInTheArt) {
    const std::filesystem::path art = std::filesystem::path(QUILLOW_SOURCE_DATA_DIR) / "art";
    for (int w = 0; w < kWorldCount; ++w) {
        SCOPED_TRACE("world " + std::to_string(w));
        host_.engine().LoadScene("Factory" + std::to_string(w));
        Scene& scene = *host_.engine().scene();
        // A set, because many objects share a picture and one lookup for each name is enough.
        std::set<std::string> named;
        auto collect = [&named](GameObject& o) {
            if (const Image* image = o.GetComponent<Image>()) {
                // An empty name draws no picture, and "dim" is exempt, so neither is looked for in
                // the art.
                if (!image->sprite.empty() && image->sprite != "dim") {
                    named.insert(image->sprite);
                }
            }
        };
        scene.ForEachObject(collect);
        // Templates are fetched by name and walked on their own, in addition to the scene's
        // objects.
        for (const char* name : {"Worker0", "Worker1", "CoinUp"}) {
            GameObject* prefab = scene.FindTemplate(name);
            ASSERT_NE(prefab, nullptr) << name;
            prefab->ForEachInTree(collect);
            // Only the two workers begin with 'W', so CoinUp adds no walking frame. A worker whose
            // sprite is "a" adds "a_walk".
            if (name[0] == 'W') {
                named.insert(prefab->GetComponent<Image>()->sprite + "_walk");
            }
        }
        for (const PlantData& kind : GameData::In->Plants) {
            named.insert(kind.spritesPlantStages.begin(), kind.spritesPlantStages.end());
            named.insert(kind.spriteSoil);
        }
        // Guards against a walk that gathers too little: at least 41 different names are needed
        // before the file checks mean much.
        EXPECT_GT(named.size(), 40u);
        for (const std::string& sprite : named) {
            // EXPECT rather than ASSERT lets the loop go on, so one run lists the missing pictures
            // of all worlds.
            EXPECT_TRUE(std::filesystem::exists(art / (sprite + ".svg"))) << sprite;
        }
    }
}

}  // namespace
}  // namespace quillow
