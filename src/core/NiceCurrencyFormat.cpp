#include "core/NiceCurrencyFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/NumberSystem.h"

namespace quillow {

namespace {

// The divisor comes from the text "1e<exponent>" so that it is the correctly rounded power.
double PowerOfTen(int exponent) {
    std::array<char, 16> text{'1', 'e'};
    const auto written = std::to_chars(text.data() + 2, text.data() + text.size(), exponent);
    double result = HUGE_VAL;
    const auto parsed = std::from_chars(text.data(), written.ptr, result);
    if (parsed.ec == std::errc::result_out_of_range) {
        return HUGE_VAL;
    }
    return result;
}

void FillSuffixPairList(std::vector<SuffixPair>& list) {
    list.reserve(120);
    // The "e" rows follow "dt" directly, with no gap for the missing "du" to "dz".
    for (char second = 'q'; second >= 'a'; --second) {
        list.push_back({309 + 3 * (second - 'a'), std::string{'e', second}});
    }
    for (char first = 'd'; first >= 'a'; --first) {
        const char last = first == 'd' ? 't' : 'z';
        for (char second = last; second >= 'a'; --second) {
            list.push_back(
                {15 + 3 * (26 * (first - 'a') + (second - 'a')), std::string{first, second}});
        }
    }
    list.push_back({12, "T"});
    list.push_back({9, "B"});
    list.push_back({6, "M"});
    list.push_back({3, "K"});
    list.push_back({0, ""});
}

}  // namespace

std::string NiceCurrencyFormat::ConvertToString(double valueToConvert, int round) {
    return Convert(valueToConvert, round, false);
}

std::string NiceCurrencyFormat::ConvertToStringTwoNumbers(double valueToConvert, int round) {
    return Convert(valueToConvert, round, true);
}

const std::vector<SuffixPair>& NiceCurrencyFormat::SuffixPairs() {
    if (_suffixPairList.empty()) {
        FillSuffixPairList(_suffixPairList);
    }
    return _suffixPairList;
}

std::string NiceCurrencyFormat::Convert(double valueToConvert, int round, bool twoDecimals) {
    const std::vector<SuffixPair>& table = SuffixPairs();
    double value = NumberSystem::Round(valueToConvert, round);
    std::string text;
    // Infinity would otherwise select a row beyond the range of doubles and divide to NaN.
    if (std::isfinite(value)) {
        // Not a number for negative values and minus infinity for zero: neither matches a row.
        const double logarithm = std::log10(value);
        const auto row = std::find_if(table.begin(), table.end(), [logarithm](const SuffixPair& p) {
            return p.DecimalValue <= logarithm;
        });
        const bool matched = row != table.end();
        if (matched && value >= 1000.0) {
            const double front = value / PowerOfTen(row->DecimalValue);
            if (twoDecimals) {
                text += NumberSystem::FixedFormat(front, 2);
            } else if (front >= 10.0) {
                text += NumberSystem::GeneralFormat(NumberSystem::Round(front, 0));
            } else {
                text += NumberSystem::FixedFormat(NumberSystem::Round(front, 1), 1);
            }
            text += row->SuffixName;
            return text;
        }
        if (matched && value >= 10.0) {
            value = NumberSystem::Round(value, 0);
        }
    }
    text += NumberSystem::GeneralFormat(value);
    return text;
}

}  // namespace quillow
