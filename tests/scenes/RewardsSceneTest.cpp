#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/RewardsScene.h"
#include "scenes/WorldScenes.h"

namespace quillow {
namespace {

// A data folder with the real world values and a rewards file the test writes.
class RewardsSceneTest : public ::testing::Test {
  protected:
    RewardsSceneTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("quillow-rewards-values-" + std::to_string(::getpid()))) {
        ResetGameStatics();
        std::filesystem::create_directories(dir_ / "scenes");
        std::filesystem::copy_file(WorldValuesFile(QUILLOW_SOURCE_DATA_DIR), WorldValuesFile(dir_),
                                   std::filesystem::copy_options::overwrite_existing);
        RegisterWorldScenes(host_.engine(), dir_);
    }
    ~RewardsSceneTest() override {
        host_.engine().UnloadScene();
        ResetGameStatics();
        std::filesystem::remove_all(dir_);
    }
    // The real rewards file with one text replaced.
    void WriteRewards(const std::string& from, const std::string& to) {
        std::ifstream in(
            RewardsValuesFile(std::filesystem::path(QUILLOW_SOURCE_DATA_DIR) / "scenes"));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(RewardsValuesFile(dir_ / "scenes")) << text;
    }
    std::string LoadError() {
        try {
            host_.engine().LoadScene("Factory0");
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    std::filesystem::path dir_;
    HeadlessHost host_;
};

TEST_F(RewardsSceneTest, AMissingOrBrokenRewardsFileFailsTheLoadNamingIt) {
    EXPECT_NE(LoadError().find("rewards.json"), std::string::npos);
    WriteRewards("\"worlds\": {", "\"worlds\": ");
    EXPECT_NE(LoadError().find("rewards.json"), std::string::npos);
}

struct BadEntry {
    const char* from;
    const char* to;
    const char* named;
};

TEST_F(RewardsSceneTest, AnEntryTheChooserCannotUseNamesTheEntry) {
    const BadEntry cases[] = {
        {"\"AmountWorlds\": {\"value\": 3", "\"AmountWorlds\": {\"value\": 4",
         "/worlds/AmountWorlds"},
        {"[\"world0\", \"world2\", \"world1\"]", "[\"world0\"]", "/worlds"},
        {"\"burst\": {\"value\": 28", "\"burst\": {\"value\": \"many\"", "/coinBurst/burst"},
    };
    for (const BadEntry& c : cases) {
        WriteRewards(c.from, c.to);
        const std::string error = LoadError();
        EXPECT_NE(error.find("rewards.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace quillow
