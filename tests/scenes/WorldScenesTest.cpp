/*
 * Checks what a loaded world contains and how bad values are refused. The first tests load worlds
 * through the fixture and inspect the objects, cells, upgrade tracks and texts built. The next
 * points a second host at a temporary folder and feeds it a missing, a broken and a too deeply
 * nested file. The last ones give JSON text straight to SceneValues, without a scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/Income.h"
#include "farm/PlantButton.h"
#include "farm/SetupWorld.h"
#include "helpers/WorldFixture.h"
#include "platform/Physics2D.h"
#include "scenes/SceneValues.h"

namespace quillow {
namespace {

class WorldScenesTest : public WorldFixture {};

TEST_F(WorldScenesTest, BuildsTheNamedObjectsOfTheWorld) {
    Load(0);
    host.Frame();
    const GameObject& root = Find("Game");
    EXPECT_NE(root.GetComponent<GameManager>(), nullptr);
    EXPECT_NE(root.GetComponent<UpdateData>(), nullptr);
    EXPECT_EQ(TextOf("TextCoins"), "0");
    GameObject* cells = GameData::In->rootCells;
    // ASSERT stops the test on a wrong count, before the loop asks for children that may not
    // exist.
    ASSERT_EQ(cells->childCount(), 100);
    for (int i = 0; i < 100; ++i) {
        const GameObject& cell = *cells->GetChild(i);
        EXPECT_EQ(cell.name, "Cell" + std::to_string(i));
        EXPECT_NE(cell.GetComponent<Plant>(), nullptr);
        EXPECT_NE(cell.GetComponent<PlantButton>(), nullptr);
        EXPECT_NE(cell.GetComponent<BoxCollider2D>(), nullptr);
    }
    // Row-major from the top left, 88 apart.
    EXPECT_FLOAT_EQ(Cell(1).position().x - Cell(0).position().x, 88.0f);
    // Ten cells make a row, so Cell(10) is directly below Cell(0); y grows upwards, which makes
    // this difference positive.
    EXPECT_FLOAT_EQ(Cell(0).position().y - Cell(10).position().y, 88.0f);
    for (const char* track : {"PROFIT", "WORKER", "FIELD"}) {
        // Names start with the world's index, so PROFIT in world 0 gives "0PROFIT/cost".
        EXPECT_EQ(TextOf(std::string("0") + track + "/cost").empty(), false) << track;
        EXPECT_EQ(TextOf(std::string("0") + track + "/currentLvl"), "LVL 1") << track;
    }
    EXPECT_EQ(TextOf("0PROFIT/cost"), "125");
    EXPECT_EQ(TextOf("textLvl"), "LEVEL 1");
    EXPECT_FALSE(Find("PanelBonusLvlUp").activeSelf());
    // The workers' container comes after the cells, so workers are drawn in front.
    EXPECT_EQ(cells->parent(), Find("Workers").parent());
    EXPECT_LT(cells->GetSiblingIndex(), Find("Workers").GetSiblingIndex());
}

TEST_F(WorldScenesTest, EachWorldSceneBuildsItsOwnTracks) {
    for (int world = 0; world < kWorldCount; ++world) {
        Load(world);
        EXPECT_EQ(GameManager::currentIndexWorld, world);
        const std::string w = std::to_string(world);
        // In world 1 this looks up "1PROFIT", and the next line "1FIELD/cost".
        EXPECT_NE(UpdateData::In->Updates.count(w + "PROFIT"), 0u);
        EXPECT_NE(scene().Find(w + "FIELD/cost"), nullptr);
    }
}

TEST_F(WorldScenesTest, ABadOrMissingValuesFileIsAnErrorNamingTheFile) {
    const auto dir = std::filesystem::temp_directory_path() / "quillow-world-values-test";
    std::filesystem::create_directories(dir / "scenes");
    HeadlessHost other;
    RegisterWorldScenes(other.engine(), dir);
    // A file left by an interrupted run would spoil the missing-file case; remove does nothing if
    // there is none.
    std::filesystem::remove(WorldValuesFile(dir));
    try {
        other.engine().LoadScene("Factory0");
        FAIL() << "a missing file must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("world.json"), std::string::npos) << e.what();
    }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the load reads it.
    std::ofstream(WorldValuesFile(dir)) << "{ \"game\": ";
    try {
        other.engine().LoadScene("Factory0");
        FAIL() << "broken JSON must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("world.json"), std::string::npos) << e.what();
    }
    // The brackets balance, so this is valid JSON and can be refused only for its depth: 65 arrays
    // inside the outer object.
    std::ofstream(WorldValuesFile(dir))
        << "{ \"game\": " + std::string(65, '[') + std::string(65, ']') + " }";
    try {
        other.engine().LoadScene("Factory0");
        FAIL() << "a file nested deeper than 64 levels must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("world.json nests deeper than 64 levels"),
                  std::string::npos)
            << e.what();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(WorldScenesTest, AValueWithoutItsReasonOrOfTheWrongKindNamesTheEntry) {
    // Entry "a" is a proper number but lacks its "why"; entry "b" has one but holds a string.
    const SceneValues values(
        nlohmann::json::parse(R"({"a": {"value": 3}, "b": {"value": "x", "why": "w"}})"),
        "values.json");
    try {
        values.Number("/a");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("values.json: /a"), std::string::npos) << e.what();
    }
    EXPECT_THROW(values.Number("/b"), std::runtime_error);
    EXPECT_THROW(values.Number("/missing"), std::runtime_error);
    // The same entry reads well as a string, so the failure above was about its kind alone.
    EXPECT_EQ(values.String("/b"), "x");
}

// Truncating these would turn a designer's 2.5 s into 2 s, and 1e10 into whatever int wraps to.
TEST_F(WorldScenesTest, WholeNumbersWithAFractionOrBeyondAnIntAreErrors) {
    const SceneValues values(nlohmann::json::parse(R"({
        "big": {"value": 10000000000, "why": "w"},
        "times": {"value": [3, 4, 5], "why": "w"},
        "half": {"value": [3, 2.5, 5], "why": "w"},
        "huge": {"value": [3, 1e12, 5], "why": "w"}})"),
                             "values.json");
    // 10000000000 is whole but above 2147483647, the largest 32-bit int.
    EXPECT_THROW(values.Int("/big"), std::runtime_error);
    EXPECT_EQ(values.Ints("/times"), (std::vector<int>{3, 4, 5}));
    // One bad element refuses the whole list: 2.5 has a fraction, and 1e12 below is whole but too
    // large.
    EXPECT_THROW(values.Ints("/half"), std::runtime_error);
    EXPECT_THROW(values.Ints("/huge"), std::runtime_error);
}

}  // namespace
}  // namespace quillow
