#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/NiceCurrencyFormat.h"
#include "core/NumberSystem.h"

namespace quillow {
namespace {

// The conversion step by step as the game's rules state it: round to two decimals, scan the
// suffix table for the first row at most log10, divide by the parsed power of ten. The shortcuts
// of the real conversion must give the same text for every value.
std::string Reference(double input, bool twoDecimals) {
    double value = NumberSystem::Round(input, 2);
    if (std::isfinite(value)) {
        const double logarithm = std::log10(value);
        const auto& table = NiceCurrencyFormat::SuffixPairs();
        const auto row = std::find_if(table.begin(), table.end(), [&](const SuffixPair& p) {
            return p.DecimalValue <= logarithm;
        });
        if (row != table.end() && value >= 1000.0) {
            const std::string power = "1e" + std::to_string(row->DecimalValue);
            double divisor = 0.0;
            std::from_chars(power.data(), power.data() + power.size(), divisor);
            const double front = value / divisor;
            if (twoDecimals) {
                return NumberSystem::FixedFormat(front, 2) + row->SuffixName;
            }
            if (front >= 10.0) {
                return NumberSystem::GeneralFormat(NumberSystem::Round(front, 0)) + row->SuffixName;
            }
            return NumberSystem::FixedFormat(NumberSystem::Round(front, 1), 1) + row->SuffixName;
        }
        if (row != table.end() && value >= 10.0) {
            value = NumberSystem::Round(value, 0);
        }
    }
    return NumberSystem::GeneralFormat(value);
}

std::vector<double> Sweep() {
    std::vector<double> values = {
        0.0,  -0.0, 0.005,  0.0049999999999999, 9.995, 9.994999, 999.995, 999.994999, 999.5, 1125,
        1350, 9960, 999999, 999999999};
    // Each power of ten and its neighbours (where the row changes), halves of hundredths and
    // tenths in the front number, and bit patterns spread over every magnitude.
    for (int e = -6; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        for (double k : {1.0, 1.125, 1.35, 1.005, 9.95, 9.995, 9.96, 99.95, 999.5, 999.995}) {
            values.push_back(k * p);
        }
        values.push_back(std::nextafter(p, 0.0));
        values.push_back(std::nextafter(p, HUGE_VAL));
        values.push_back(-p);
    }
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 60000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double v = 0.0;
        std::memcpy(&v, &state, sizeof v);
        if (std::isfinite(v)) {
            values.push_back(std::fabs(v));
        }
        values.push_back(static_cast<double>(state % 2000000) / 1000.0);
        values.push_back(static_cast<double>(state % 100000000000ull) / 100.0 + 0.005);
    }
    return values;
}

TEST(CurrencyFastPathTest, EveryValueReadsAsTheStepByStepConversionWrites) {
    int mismatches = 0;
    for (double value : Sweep()) {
        const std::string one = NumberSystem::Output(value);
        const std::string two = NumberSystem::OutputTwoNumbers(value);
        std::string both;
        NiceCurrencyFormat::AppendBoth(value, both);
        const bool same = one == Reference(value, false) && two == Reference(value, true) &&
                          both == one + "\t" + two;
        if (!same && ++mismatches <= 5) {
            ADD_FAILURE() << value << ": " << one << " / " << two << " / " << both << ", expected "
                          << Reference(value, false) << " / " << Reference(value, true);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace quillow
