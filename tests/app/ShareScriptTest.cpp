#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"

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

}  // namespace
}  // namespace quillow
