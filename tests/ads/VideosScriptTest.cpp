#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

const std::string kScripts = std::string(QUILLOW_TESTS_DIR) + "/scripts/";

// The script holds its own expectations (the video flow, a booster offer missed and then taken,
// its effect and the rotation moving on); this runs it through the binary and reads its dump.
TEST(VideosScriptTest, TheRunnerDrivesVideosAndBoostersAndDumpsTheirState) {
    const auto r = process::RunQuillow({"script", kScripts + "videos.script", "--seed", "3"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto dump = nlohmann::json::parse(r.out);
    const auto& requests = dump["videos"]["requests"];
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1]["ended"], "closed");
    EXPECT_EQ(dump["boosters"]["timers"]["Grow"]["state"], "WaitingToActivate");
    EXPECT_LT(dump["boosters"]["timers"]["Grow"]["currentTimer"].get<double>(), 0.0);
    EXPECT_EQ(dump["boosters"]["timers"]["Truck"]["shown"], false);
    EXPECT_EQ(dump["frenzy"], false);
}

}  // namespace
}  // namespace quillow
