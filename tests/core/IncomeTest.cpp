#include <gtest/gtest.h>

#include "core/Income.h"
#include "helpers/WorldFixture.h"
#include "services/StatisticsManager.h"

namespace quillow {
namespace {

// Half-second frames land exactly on 3 s, so the boundary of the "Earned" count is exact.
class IncomeTest : public WorldFixture {
  protected:
    IncomeTest() { host.SetFrameSeconds(0.5f); }
    double Earned() const { return StatisticsManager::Instance->ValueOf("Earned"); }
};

TEST_F(IncomeTest, ChangesAfterTheFirstThreeSecondsOfASceneCountAsEarnedWithTheirSign) {
    Load(0);
    Find("Workers").SetActive(false);  // no picking: only this test's changes move the balance
    host.Frames(6);
    ASSERT_DOUBLE_EQ(host.engine().time().timeSinceLevelLoad, 3.0);
    Income::In->ChangeCoins(40.0);
    EXPECT_EQ(Earned(), 0.0) << "exactly 3 s is not counted";
    EXPECT_EQ(host.prefs().GetString("0Coins"), "40") << "but it is saved";
    host.Frame();
    Income::In->ChangeCoins(25.0);
    Income::In->ChangeCoins(-10.0);
    EXPECT_EQ(Earned(), 15.0);
    Income::In->ChangeCoins(0.0);
    EXPECT_EQ(TextOf("TextCoins"), "55");
}

}  // namespace
}  // namespace quillow
