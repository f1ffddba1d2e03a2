#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/headless/HeadlessHost.h"
#include "scenes/BoostersScene.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

namespace quillow {
namespace {

// A data folder with the real scene values and a booster values file the test writes.
class BoostersSceneTest : public ::testing::Test {
  protected:
    BoostersSceneTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("quillow-booster-values-" + std::to_string(::getpid()))) {
        ResetGameStatics();
        std::filesystem::create_directories(dir_ / "scenes");
        for (const auto& entry : std::filesystem::directory_iterator(Source())) {
            std::filesystem::copy_file(entry.path(), dir_ / "scenes" / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        RegisterWorldScenes(host_.engine(), dir_);
    }
    ~BoostersSceneTest() override {
        host_.engine().UnloadScene();
        ResetGameStatics();
        std::filesystem::remove_all(dir_);
    }
    static std::filesystem::path Source() {
        return std::filesystem::path(QUILLOW_SOURCE_DATA_DIR) / "scenes";
    }
    // The real booster values with one text replaced.
    void WriteBoosters(const std::string& from, const std::string& to) {
        std::ifstream in(BoostersValuesFile(QUILLOW_SOURCE_DATA_DIR));
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(BoostersValuesFile(dir_)) << text;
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

TEST_F(BoostersSceneTest, AMissingOrBrokenFileFailsTheLoadNamingIt) {
    EXPECT_EQ(LoadError(), "");
    std::filesystem::remove(BoostersValuesFile(dir_));
    EXPECT_NE(LoadError().find("boosters.json"), std::string::npos);
    WriteBoosters("\"ads\": {", "\"ads\": ");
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
        {"\"frequency\": {\"value\": 45", "\"frequency\": {\"value\": -1", "/boosters/frequency"},
        {"\"effectDuration\": {\"value\": 90", "\"effectDuration\": {\"value\": 0",
         "/boosters/kinds/0"},
        {"\"backgound\": {\"value\": \"#ffd89a\"", "\"backgound\": {\"value\": \"gold\"",
         "/banner/types/0/backgound"},
    };
    for (const auto& c : cases) {
        WriteBoosters(c.from, c.to);
        const std::string error = LoadError();
        EXPECT_NE(error.find("boosters.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace quillow
