#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/RunQuillow.h"

namespace quillow {
namespace {

using nlohmann::json;
using process::RunQuillow;

TEST(FarmLifeScriptTest, CustomersPayCoinsWithExperienceAndTheBankerCoinsAloneOnceALap) {
    const auto r =
        RunQuillow({"script", std::string(QUILLOW_TESTS_DIR) + "/scripts/farm_life.script",
                    "--seed", "4", "--start", "2027-01-01T10:00:00"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json dump = json::parse(r.out);
    ASSERT_LT(dump["level"]["fill"].get<double>(), 0.99) << "a full bar stops the experience";
    // Crops and visitors pay as much experience as coins; the banker's one lap pays coins only.
    // Sprouts pay tenths of a coin, whose sums differ from the experience's in the last bits.
    EXPECT_NEAR(dump["coins"].get<double>() - dump["level"]["CurrentExp"].get<double>(),
                dump["banker"]["Profit"].get<double>(), 1e-6);
    EXPECT_EQ(dump["visitors"].size(), 5u);
}

}  // namespace
}  // namespace quillow
