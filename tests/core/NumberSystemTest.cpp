/*
 * Pins the exact text of amounts: Output gives the short form and OutputTwoNumbers the one with
 * two decimals. An amount is rounded to two decimals, matched to a suffix row by its power of ten,
 * and divided by that power; the cases sit on the edges of these steps. The table itself, the
 * largest doubles and the non-finite values have tests of their own.
 */
#include "core/NiceCurrencyFormat.h"
#include "core/NumberSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillow {
namespace {

struct FormatCase {
    double value;
    const char* one;
    const char* two;
};

TEST(NumberSystemTest, FormatsAmounts) {
    // The row is chosen before the front number is rounded, so 999999 reads 1000K and not 1.0M. In
    // the short form a front number from 10 up loses its decimals: 15000 is 15K, while 9960 has
    // the front 9.96 and still reads 10.0K. Plain amounts from 10 up become whole numbers, so
    // 999.5 reads 1000 without a suffix. Negative amounts get no suffix.
    const FormatCase cases[] = {
        {0, "0", "0"},
        {0.375, "0.37", "0.37"},
        {0.456, "0.46", "0.46"},
        {7.5, "7.5", "7.5"},
        {9.999, "10", "10"},
        {12.5, "12", "12"},
        {13.5, "14", "14"},
        {999.5, "1000", "1000"},
        {1000, "1.0K", "1.00K"},
        {1250, "1.2K", "1.25K"},
        {1350, "1.3K", "1.35K"},
        {9960, "10.0K", "9.96K"},
        {1.5e4, "15K", "15.00K"},
        {999999, "1000K", "1000.00K"},
        {2.5e6, "2.5M", "2.50M"},
        {123456789, "123M", "123.46M"},
        {1e15, "1.0aa", "1.00aa"},
        {3.7e20, "370ab", "370.00ab"},
        {-1500, "-1500", "-1500"},
        // Rounding to two decimals lifts it onto the K row.
        {999.996, "1.0K", "1.00K"},
        {999999e3, "1000M", "1000.00M"},
        // The two-decimal text rounds the exact half away from zero, the one-decimal one toward it.
        {1125, "1.1K", "1.13K"},
        // A front number of exactly x.5 goes to the even neighbour.
        {12500, "12K", "12.50K"},
        {13500, "14K", "13.50K"},
        // Negative halves go toward zero too.
        {-0.375, "-0.37", "-0.37"},
        {-0.456, "-0.46", "-0.46"},
        // Rounds to minus zero, which must not show a sign.
        {0.004, "0", "0"},
        {-0.004, "0", "0"},
        {-1e15, "-1E+15", "-1E+15"},
        {1e306, "1.0dt", "1.00dt"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(NumberSystem::Output(c.value), c.one);
        EXPECT_EQ(NumberSystem::OutputTwoNumbers(c.value), c.two);
    }
}

TEST(NumberSystemTest, SuffixTableRunsFromEqDownToNoSuffix) {
    const std::vector<SuffixPair>& table = NiceCurrencyFormat::SuffixPairs();
    // From 357 down to 0 in steps of 3 makes 119 steps, hence 120 rows.
    ASSERT_EQ(table.size(), 120u);
    for (size_t i = 1; i < table.size(); ++i) {
        EXPECT_EQ(table[i - 1].DecimalValue, table[i].DecimalValue + 3) << "row " << i;
    }
    EXPECT_EQ(table.front().SuffixName, "eq");
    EXPECT_EQ(table.front().DecimalValue, 357);
    const auto at = [&table](const std::string& name) {
        for (const auto& pair : table) {
            if (pair.SuffixName == name) {
                return pair.DecimalValue;
            }
        }
        // No row has a negative exponent, so -1 can only mean that the name is absent.
        return -1;
    };
    // 1e309 is beyond the largest double, so dt at 306 is the highest suffix a finite amount can
    // reach. The names skip from dt to ea, which is why du is missing.
    EXPECT_EQ(at("ea"), 309);
    EXPECT_EQ(at("dt"), 306);
    EXPECT_EQ(at("du"), -1);
    EXPECT_EQ(at("ca"), 171);
    EXPECT_EQ(at("bz"), 168);
    EXPECT_EQ(at("aa"), 15);
    EXPECT_EQ(at("T"), 12);
    EXPECT_EQ(at("K"), 3);
    EXPECT_EQ(table.back().SuffixName, "");
    EXPECT_EQ(table.back().DecimalValue, 0);
}

// Scaling these by 100 overflows; they still take the top finite suffix instead of turning
// into infinity.
TEST(NumberSystemTest, AmountsNearTheLargestDoubleKeepTheTopSuffix) {
    EXPECT_EQ(NumberSystem::Output(1.5e308), "150dt");
    EXPECT_EQ(NumberSystem::OutputTwoNumbers(1.5e308), "150.00dt");
    EXPECT_EQ(NumberSystem::Output(std::numeric_limits<double>::max()), "180dt");
    EXPECT_EQ(NumberSystem::OutputTwoNumbers(std::numeric_limits<double>::max()), "179.77dt");
}

TEST(NumberSystemTest, NonFiniteValuesGetNoSuffix) {
    const double infinity = std::numeric_limits<double>::infinity();
    // Infinity has an infinite logarithm and would match the first row of the table, so non-finite
    // values have to bypass the lookup.
    EXPECT_EQ(NumberSystem::Output(infinity), "Infinity");
    EXPECT_EQ(NumberSystem::OutputTwoNumbers(infinity), "Infinity");
    EXPECT_EQ(NumberSystem::Output(-infinity), "-Infinity");
    EXPECT_EQ(NumberSystem::OutputTwoNumbers(std::nan("")), "NaN");
}

TEST(NumberSystemTest, RoundArgumentOutsideRangeIsRejected) {
    // One digit count below the accepted range and one above it. Zero digits is valid, and 2.5
    // then goes to the even 2.
    EXPECT_THROW(NiceCurrencyFormat::ConvertToString(1.0, -1), std::invalid_argument);
    EXPECT_THROW(NiceCurrencyFormat::ConvertToStringTwoNumbers(1.0, 16), std::invalid_argument);
    EXPECT_EQ(NiceCurrencyFormat::ConvertToString(2.5, 0), "2");
}

}  // namespace
}  // namespace quillow
