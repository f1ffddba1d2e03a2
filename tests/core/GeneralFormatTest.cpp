/*
 * Each value is formatted, its text parsed, and the result formatted again; the comparison is on
 * text because fifteen digits cannot restore every double, as 1/3 shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/NumberSystem.h"

namespace quillow {
namespace {

TEST(GeneralFormatTest, WritesFifteenDigitsAndReadsThemBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},
                 {1500.0, "1500"},
                 {-1500.0, "-1500"},
                 {0.375, "0.375"},
                 {1e15, "1E+15"},
                 {1.5e-5, "1.5E-05"},
                 {1.0 / 3.0, "0.333333333333333"},
                 {123456789012345678.0, "1.23456789012346E+17"}};
    for (const auto& c : cases) {
        EXPECT_EQ(NumberSystem::GeneralFormat(c.value), c.text);
        // None of the cases writes as "-1", so a parse that left the output untouched would fail
        // the comparison below.
        double back = -1.0;
        ASSERT_TRUE(NumberSystem::TryParseGeneral(c.text, back)) << c.text;
        EXPECT_EQ(NumberSystem::GeneralFormat(back), c.text);
    }
}

TEST(GeneralFormatTest, RejectsTextThatIsNotOneNumberAndReadsItAsZero) {
    for (const char* bad : {"", " ", "12abc", "1,5", "--1", "+-1", "1e999", "abc"}) {
        // Starts nonzero because a failed parse has to overwrite the output with 0; 1e999 counts
        // as a failure and does not become infinity.
        double value = 5.0;
        EXPECT_FALSE(NumberSystem::TryParseGeneral(bad, value)) << bad;
        EXPECT_EQ(value, 0.0) << bad;
    }
    double value = 0.0;
    EXPECT_TRUE(NumberSystem::TryParseGeneral(" +42.5 ", value));
    EXPECT_EQ(value, 42.5);
    EXPECT_TRUE(NumberSystem::TryParseGeneral("Infinity", value));
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace quillow
