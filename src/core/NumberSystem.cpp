#include "core/NumberSystem.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "core/NiceCurrencyFormat.h"
#include "platform/FloatChars.h"

namespace quillow {

namespace {

constexpr int kMaxRound = 15;
constexpr int kSignificantDigits = 15;

constexpr std::array<double, kMaxRound + 1> kScale = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Whole numbers: exact halves go to the even neighbour, everything else to the nearest.
double RoundHalfEven(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5) {
        return below;
    }
    if (fraction > 0.5) {
        return below + 1.0;
    }
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

// Decimals: the scaled value goes to the nearest integer with halves toward zero; a value whose
// scaled form overflows is already whole and is returned as it is, so it keeps a finite text.
double RoundDecimals(double value, int decimals) {
    if (decimals < 0 || decimals > kMaxRound) {
        throw std::invalid_argument("NumberSystem: decimals to round to must be 0 to 15, got " +
                                    std::to_string(decimals));
    }
    if (decimals == 0) {
        return RoundHalfEven(value);
    }
    const double scale = kScale[static_cast<size_t>(decimals)];
    const double scaled = value * scale;
    if (!std::isfinite(scaled)) {
        return value;
    }
    const double whole = scaled >= 0.0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5);
    return whole / scale;
}

// The 15 leading significant digits of a positive finite magnitude, correctly rounded, and the
// decimal exponent of the first of them.
struct Digits {
    std::array<char, kSignificantDigits> digit;
    int exponent;
};

Digits LeadingDigits(double magnitude) {
    Digits result{};
    if (magnitude == 0.0) {
        result.digit.fill('0');
        result.exponent = 0;
        return result;
    }
    // Form "d.dddddddddddddde+XX".
    std::array<char, 32> text{};
    const auto written = ToChars(text.data(), text.data() + text.size(), magnitude,
                                 std::chars_format::scientific, kSignificantDigits - 1);
    result.digit[0] = text[0];
    std::copy_n(text.data() + 2, kSignificantDigits - 1, result.digit.data() + 1);
    const char* exponentText = text.data() + 2 + (kSignificantDigits - 1) + 1;
    if (*exponentText == '+') {
        ++exponentText;
    }
    std::from_chars(exponentText, written.ptr, result.exponent);
    return result;
}

bool AppendNonFinite(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out += value > 0.0 ? "Infinity" : "-Infinity";
        return true;
    }
    return false;
}

// Significant digits in general layout: exponent form from 1E+15 up and below 1E-04, plain
// decimals in between. `digit` holds `count` digits without trailing zeros; `exponent` is the
// decimal exponent of the first.
void AppendLaidOut(std::string& out, bool negative, const char* digit, int count, int exponent) {
    if (negative) {
        out += '-';
    }
    if (exponent >= kSignificantDigits || exponent < -4) {
        out += digit[0];
        if (count > 1) {
            out += '.';
            out.append(digit + 1, static_cast<size_t>(count - 1));
        }
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) {
            out += '0';
        }
        out += std::to_string(magnitude);
        return;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digit, static_cast<size_t>(count));
        return;
    }
    for (int i = 0; i <= exponent; ++i) {
        out += i < count ? digit[i] : '0';
    }
    if (count > exponent + 1) {
        out += '.';
        out.append(digit + exponent + 1, static_cast<size_t>(count - exponent - 1));
    }
}

// Up to 15 significant digits, trailing zeros dropped, exponent form from 1E+15 up and below
// 1E-04; zero of either sign reads "0".
void AppendGeneral(std::string& out, double value) {
    if (AppendNonFinite(out, value)) {
        return;
    }
    if (value == 0.0) {
        out += '0';
        return;
    }
    const Digits digits = LeadingDigits(std::fabs(value));
    int count = kSignificantDigits;
    while (count > 1 && digits.digit[static_cast<size_t>(count - 1)] == '0') {
        --count;
    }
    AppendLaidOut(out, value < 0.0, digits.digit.data(), count, digits.exponent);
}

// The fewest significant digits (at most 17) that read back as exactly this double, in the
// general layout.
void AppendRoundTrip(std::string& out, double value) {
    if (AppendNonFinite(out, value)) {
        return;
    }
    if (value == 0.0) {
        out += '0';
        return;
    }
    // Shortest form "d.ddde+XX" or "de+XX".
    std::array<char, 32> text{};
    const auto written = ToChars(text.data(), text.data() + text.size(), std::fabs(value),
                                 std::chars_format::scientific);
    std::array<char, 17> digit{};
    int count = 0;
    const char* p = text.data();
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            digit[static_cast<size_t>(count++)] = *p;
        }
    }
    ++p;  // 'e'
    if (p < written.ptr && *p == '+') {
        ++p;
    }
    int exponent = 0;
    std::from_chars(p, written.ptr, exponent);
    AppendLaidOut(out, value < 0.0, digit.data(), count, exponent);
}

// Fixed decimals: the value is taken to 15 significant digits first, and that text is then
// rounded half away from zero, so 1.125 reads "1.13" where printf would give "1.12".
void AppendFixed(std::string& out, double value, int decimals) {
    if (AppendNonFinite(out, value)) {
        return;
    }
    const Digits digits = LeadingDigits(std::fabs(value));
    const int high = std::max(digits.exponent, 0);
    // One place per power of ten from 10^high down to 10^-decimals, plus one for a carry.
    std::array<char, 340> places{};
    const int length = high + decimals + 1;
    char* first = places.data() + 1;
    for (int i = 0; i < length; ++i) {
        const int index = digits.exponent - (high - i);
        first[i] = index >= 0 && index < kSignificantDigits
                       ? digits.digit[static_cast<size_t>(index)]
                       : '0';
    }
    const int dropped = digits.exponent + decimals + 1;
    int integerLength = length - decimals;
    if (dropped >= 0 && dropped < kSignificantDigits &&
        digits.digit[static_cast<size_t>(dropped)] >= '5') {
        int i = length - 1;
        while (i >= 0 && first[i] == '9') {
            first[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++first[i];
        } else {
            --first;
            *first = '1';
            ++integerLength;
        }
    }
    const int total = integerLength + decimals;
    if (value < 0.0 && std::any_of(first, first + total, [](char c) { return c != '0'; })) {
        out += '-';
    }
    int start = 0;
    while (start < integerLength - 1 && first[start] == '0') {
        ++start;
    }
    out.append(first + start, static_cast<size_t>(integerLength - start));
    if (decimals > 0) {
        out += '.';
        out.append(first + integerLength, static_cast<size_t>(decimals));
    }
}

}  // namespace

const char* NumberSystem::NotationName(Notation notation) {
    switch (notation) {
        case Notation::Scientific:
            return "scientific";
        case Notation::Engineering:
            return "engineering";
        case Notation::Suffixes:
            break;
    }
    return "suffixes";
}

std::optional<NumberSystem::Notation> NumberSystem::NotationFromName(std::string_view name) {
    for (const Notation n : {Notation::Suffixes, Notation::Scientific, Notation::Engineering}) {
        if (name == NotationName(n)) {
            return n;
        }
    }
    return std::nullopt;
}

std::string NumberSystem::Output(double number) {
    if (notation != Notation::Suffixes) {
        return InNotation(number, 1, notation);
    }
    return NiceCurrencyFormat::ConvertToString(number, 2);
}

std::string NumberSystem::OutputTwoNumbers(double number) {
    if (notation != Notation::Suffixes) {
        return InNotation(number, 2, notation);
    }
    return NiceCurrencyFormat::ConvertToStringTwoNumbers(number, 2);
}

std::string NumberSystem::InNotation(double number, int decimals, Notation chosen) {
    const bool two = decimals >= 2;
    const double v = RoundDecimals(number, 2);
    if (chosen == Notation::Suffixes || !std::isfinite(v) || v < 1000.0) {
        return two ? NiceCurrencyFormat::ConvertToStringTwoNumbers(number, 2)
                   : NiceCurrencyFormat::ConvertToString(number, 2);
    }
    int exponent = static_cast<int>(std::floor(std::log10(v)));
    if (std::pow(10.0, exponent) > v) {
        --exponent;
    } else if (std::pow(10.0, exponent + 1) <= v) {
        ++exponent;
    }
    const int step = chosen == Notation::Engineering ? 3 : 1;
    exponent -= exponent % step;
    const double limit = chosen == Notation::Engineering ? 1000.0 : 10.0;
    // As in the suffix texts: one decimal rounds with halves toward zero first, two do not.
    const auto front = [v, two](int e) {
        const double m = v / std::pow(10.0, e);
        return two ? m : RoundDecimals(m, 1);
    };
    double mantissa = front(exponent);
    std::string text = FixedFormat(mantissa, two ? 2 : 1);
    double shown = 0.0;
    if (TryParseGeneral(text, shown) && shown >= limit) {
        exponent += step;
        mantissa = front(exponent);
        text = FixedFormat(mantissa, two ? 2 : 1);
    }
    return text + "e" + std::to_string(exponent);
}

double NumberSystem::Round(double value, int decimals) {
    return RoundDecimals(value, decimals);
}

std::string NumberSystem::GeneralFormat(double value) {
    std::string text;
    AppendGeneral(text, value);
    return text;
}

std::string NumberSystem::StoredFormat(double value) {
    std::string text;
    AppendRoundTrip(text, value);
    return text;
}

std::string NumberSystem::FixedFormat(double value, int decimals) {
    if (decimals < 0 || decimals > kMaxRound) {
        throw std::invalid_argument("NumberSystem: fixed decimals must be 0 to 15, got " +
                                    std::to_string(decimals));
    }
    std::string text;
    AppendFixed(text, value, decimals);
    return text;
}

bool NumberSystem::TryParseGeneral(std::string_view text, double& value) {
    value = 0.0;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    double parsed = 0.0;
    const char* end = text.data() + text.size();
    const auto result = FromChars(text.data(), end, parsed);
    if (result.ec != std::errc() || result.ptr != end) {
        return false;
    }
    value = parsed;
    return true;
}

bool NumberSystem::TryParseStored(std::string_view text, double& value) {
    if (TryParseGeneral(text, value)) {
        return true;
    }
    // Earlier saves wrote the largest double to 15 digits, as 1.79769313486232E+308, just past
    // it: that text still means the largest amount, not an unreadable one.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    long double wide = 0.0L;
    const char* end = text.data() + text.size();
    const auto result = FromChars(text.data(), end, wide);
    constexpr long double kLargestAt15Digits = 1.79769313486232E+308L;
    constexpr double kLargest = std::numeric_limits<double>::max();
    if (result.ec == std::errc() && result.ptr == end && std::fabs(wide) > kLargest &&
        std::fabs(wide) <= kLargestAt15Digits) {
        value = wide < 0.0L ? -kLargest : kLargest;
        return true;
    }
    value = 0.0;
    return false;
}

}  // namespace quillow
