#include "core/NiceCurrencyFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/NumberSystem.h"
#include "platform/FloatChars.h"

namespace quillow {

namespace {

// The divisor comes from the text "1e<exponent>" so that it is the correctly rounded power.
double PowerOfTen(int exponent) {
    std::array<char, 16> text{'1', 'e'};
    const auto written = std::to_chars(text.data() + 2, text.data() + text.size(), exponent);
    double result = HUGE_VAL;
    const auto parsed = FromChars(text.data(), written.ptr, result);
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

namespace {

// 10^0 to 10^357, each the correctly rounded double (infinity past the range), made once.
const std::array<double, 358>& PowersOfTen() {
    static const std::array<double, 358> table = [] {
        std::array<double, 358> t{};
        for (int e = 0; e < static_cast<int>(t.size()); ++e) {
            t[static_cast<size_t>(e)] = PowerOfTen(e);
        }
        return t;
    }();
    return table;
}

void AppendWhole(std::string& out, int64_t n) {
    std::array<char, 24> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), n);
    out.append(digits.data(), written.ptr);
}

// A whole number of hundredths, as the general format writes it: trailing zeros dropped.
void AppendHundredths(std::string& out, int64_t hundredths) {
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    AppendWhole(out, hundredths / 100);
    const int cents = static_cast<int>(hundredths % 100);
    if (cents != 0) {
        out += '.';
        out += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) {
            out += static_cast<char>('0' + cents % 10);
        }
    }
}

// The row for a value of at least 1000: the largest multiple of 3 not above log10(value) (every
// multiple of 3 from 0 to 357 is a row). Away from a power of ten the powers table decides it
// without the logarithm; within a hair of one, the logarithm's own rounding decides, as in the
// table scan.
int RowFor(double value) {
    const std::array<double, 358>& powers = PowersOfTen();
    int exponent2 = 0;
    std::frexp(value, &exponent2);
    // 0.30103 > log10(2), so this never overshoots the decimal exponent by more than one.
    int decimal = std::clamp(static_cast<int>(std::floor((exponent2 - 1) * 0.30103)), 0, 356);
    while (decimal + 1 <= 356 && powers[static_cast<size_t>(decimal + 1)] <= value) {
        ++decimal;
    }
    while (decimal > 0 && powers[static_cast<size_t>(decimal)] > value) {
        --decimal;
    }
    const int row = decimal - decimal % 3;
    const double low = powers[static_cast<size_t>(row)];
    const double high = row + 3 <= 357 ? powers[static_cast<size_t>(row + 3)] : HUGE_VAL;
    if (value > low * (1.0 + 1e-12) && value < high * (1.0 - 1e-12)) {
        return row;
    }
    const double logarithm = std::log10(value);
    int exact = static_cast<int>(std::floor(logarithm / 3.0)) * 3;
    while (exact + 3 <= 357 && static_cast<double>(exact + 3) <= logarithm) {
        exact += 3;
    }
    while (exact > 0 && static_cast<double>(exact) > logarithm) {
        exact -= 3;
    }
    return std::clamp(exact, 0, 357);
}

// "F2" of a positive front number below 10^4: the 15-digit text rounded half away from zero to
// two decimals. Only a value within a hair of a half hundredth can round differently from its
// double, so only those take the digit-by-digit way.
void AppendTwoDecimals(std::string& out, double front) {
    const double hundredths = front * 100.0;
    const double fraction = hundredths - std::floor(hundredths);
    if (!(front >= 0.0 && front < 1e4) || std::fabs(fraction - 0.5) < 1e-7) {
        out += NumberSystem::FixedFormat(front, 2);
        return;
    }
    const auto n = static_cast<int64_t>(std::floor(hundredths + 0.5));
    AppendWhole(out, n / 100);
    const int cents = static_cast<int>(n % 100);
    out += '.';
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
}

}  // namespace

bool NiceCurrencyFormat::AppendTwoPlaces(double valueToConvert, bool oneDecimal, bool twoDecimals,
                                         std::string& text) {
    // Step 2, as NumberSystem::Round(value, 2) does it, keeping the whole number of hundredths.
    const double scaled = valueToConvert * 100.0;
    if (!std::isfinite(valueToConvert) || !std::isfinite(scaled)) {
        return false;
    }
    const double whole = scaled >= 0.0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5);
    const double value = whole / 100.0;
    // Below 10^15 hundredths the value has at most 15 significant digits, so its general text
    // is exactly that number of hundredths. Both variants write it alike.
    if (value < 1000.0 && std::fabs(whole) < 1e15) {
        const size_t start = text.size();
        if (value >= 10.0) {
            // The row of exponent 0, and a whole number at most 1000.
            AppendWhole(text, static_cast<int64_t>(NumberSystem::Round(value, 0)));
        } else {
            AppendHundredths(text, static_cast<int64_t>(whole));
        }
        if (oneDecimal && twoDecimals) {
            const size_t length = text.size() - start;
            text += '\t';
            text.append(text, start, length);
        }
        return true;
    }
    if (value < 1000.0) {
        return false;
    }
    const int row = RowFor(value);
    const std::vector<SuffixPair>& table = SuffixPairs();
    const std::string& suffix = table[static_cast<size_t>((357 - row) / 3)].SuffixName;
    const double front = value / PowersOfTen()[static_cast<size_t>(row)];
    const size_t start = text.size();
    if (oneDecimal) {
        if (front >= 10.0) {
            const double rounded = NumberSystem::Round(front, 0);
            if (!(rounded < 1e15)) {
                text.resize(start);
                return false;
            }
            AppendWhole(text, static_cast<int64_t>(rounded));
        } else {
            // Tenths as Round(front, 1) keeps them; their fixed text is exactly that many tenths.
            const auto n = static_cast<int64_t>(std::ceil(front * 10.0 - 0.5));
            AppendWhole(text, n / 10);
            text += '.';
            text += static_cast<char>('0' + n % 10);
        }
        text += suffix;
        if (twoDecimals) {
            text += '\t';
        }
    }
    if (twoDecimals) {
        AppendTwoDecimals(text, front);
        text += suffix;
    }
    return true;
}

void NiceCurrencyFormat::AppendBoth(double valueToConvert, std::string& text) {
    if (!AppendTwoPlaces(valueToConvert, true, true, text)) {
        text += ConvertToString(valueToConvert, 2);
        text += '\t';
        text += ConvertToStringTwoNumbers(valueToConvert, 2);
    }
}

std::string NiceCurrencyFormat::Convert(double valueToConvert, int round, bool twoDecimals) {
    if (round == 2 && std::isfinite(valueToConvert)) {
        std::string text;
        if (AppendTwoPlaces(valueToConvert, !twoDecimals, twoDecimals, text)) {
            return text;
        }
    }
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
