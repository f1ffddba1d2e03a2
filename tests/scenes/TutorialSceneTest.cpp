#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/TutorialScene.h"
#include "scenes/WorldScenes.h"

namespace quillow {
namespace {

// A data folder with the real scene values and a guide values file the test writes.
class TutorialSceneTest : public ::testing::Test {
  protected:
    TutorialSceneTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("quillow-tutorial-values-" + std::to_string(::getpid()))) {
        ResetGameStatics();
        std::filesystem::create_directories(dir_ / "scenes");
        for (const auto& entry : std::filesystem::directory_iterator(Source())) {
            std::filesystem::copy_file(entry.path(), dir_ / "scenes" / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        RegisterWorldScenes(host_.engine(), dir_);
    }
    ~TutorialSceneTest() override {
        host_.engine().UnloadScene();
        ResetGameStatics();
        std::filesystem::remove_all(dir_);
    }
    static std::filesystem::path Source() {
        return std::filesystem::path(QUILLOW_SOURCE_DATA_DIR) / "scenes";
    }
    // The real guide values with one text replaced.
    void WriteValues(const std::string& from, const std::string& to) {
        std::ifstream in(TutorialValuesFile(QUILLOW_SOURCE_DATA_DIR));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(TutorialValuesFile(dir_)) << text;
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

TEST_F(TutorialSceneTest, AMissingFileOrAValueTheGuideCannotUseFailsTheLoadNamingIt) {
    EXPECT_EQ(LoadError(), "");
    std::filesystem::remove(TutorialValuesFile(dir_));
    EXPECT_NE(LoadError().find("tutorial.json"), std::string::npos);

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
        WriteValues(c.from, c.to);
        const std::string error = LoadError();
        EXPECT_NE(error.find("tutorial.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace quillow
