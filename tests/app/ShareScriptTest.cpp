#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"
#include "platform/Services.h"

namespace quillow {
namespace {

const std::string kScripts = std::string(QUILLOW_TESTS_DIR) + "/scripts/";

// The script holds its own expectations for each step of a share and of the rating prompt; this
// runs it through the binary and checks what the dump ends with.
TEST(ShareScriptTest, AShareIsPaidOnceAndTheRateControlOpensTheStorePage) {
    const auto r = process::RunQuillow({"script", kScripts + "share.script", "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto dump = nlohmann::json::parse(r.out);
    const auto& share = dump["share"];
    EXPECT_GT(share["shareReward"].get<double>(), 0.0);
    EXPECT_EQ(share["reward"], share["shareReward"]);
    ASSERT_EQ(share["shared"].size(), 1u);
    const std::string file = share["shared"][0]["filePath"];
    EXPECT_TRUE(file.ends_with("/screenshot.png")) << file;
    EXPECT_EQ(dump["prefs"]["SharedBefore"], 1);
    EXPECT_EQ(dump["rateMe"]["storePagesOpened"],
              nlohmann::json::array({"market://details?id=com.quillow.farm"}));
    EXPECT_EQ(dump["prefs"]["RatePressed"], 1);
}

#ifdef QUILLOW_HAS_DESKTOP
// However the window is shaped, the shared picture is the game's own 9:16 screen, as large as
// the shot draws it, without the bars or scenery beside it.
TEST(ShareScriptTest, TheSharedScreenshotIsTheGamesOwnPictureInAnyWindowShape) {
    struct Case {
        const char* size;
        int width, height;
    };
    for (const Case& c :
         {Case{"1600x900", 506, 900}, Case{"540x960", 540, 960}, Case{"600x1400", 600, 1067}}) {
        SCOPED_TRACE(c.size);
        const auto dir = std::filesystem::temp_directory_path() /
                         ("quillow-share-shot-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        const auto r = process::RunQuillow({"shot", (dir / "out.png").string(), "--script",
                                            kScripts + "share_wide.script", "--size", c.size,
                                            "--seed", "7", "--data-dir", dir.string()});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        const auto dump = nlohmann::json::parse(r.out);
        EXPECT_EQ(dump["share"]["picture"], nlohmann::json::array({c.width, c.height}));
        const auto saved = DecodePng(process::ReadWhole(dir / "screenshot.png"));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->width, c.width);
        EXPECT_EQ(saved->height, c.height);
        std::filesystem::remove_all(dir);
    }
}
#endif

}  // namespace
}  // namespace quillow
