#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

const std::string kScripts = std::string(QUILLOW_TESTS_DIR) + "/scripts/";

// The script holds its own expectations (a gift box tapped, its video closed early); this runs it
// through the binary and reads the dump it ends with.
TEST(DroneScriptTest, AClosedDroneVideoPaysTheFreeGiftThroughTheRewardPanel) {
    const auto r = process::RunQuillow({"script", kScripts + "drone.script", "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto dump = nlohmann::json::parse(r.out);
    const double gift = dump["dronePanel"]["rewardCoins"].get<double>();
    EXPECT_GT(gift, 0.0);
    EXPECT_EQ(dump["rewardPanel"]["rewardCoins"].get<double>(), gift);
    EXPECT_EQ(dump["drones"]["Share"]["state"], "Waiting");
}

}  // namespace
}  // namespace quillow
