/*
 * Converts floating-point values to text and back in the forms of std::to_chars and
 * std::from_chars, leaning on the C library's printf and strto functions for the arithmetic.
 * Writing builds a whole string first and copies it into the caller's buffer in one step. The
 * shortest form searches for the fewest digits that read back equal, then lays them out as fixed
 * or scientific. Reading first marks where the number ends, then parses exactly those characters.
 * The numeric locale must use "." as its decimal point, since both directions depend on it.
 */
#include "platform/FloatChars.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quillow::float_chars {

namespace {

// All or nothing: text that does not fit leaves the buffer untouched. No terminating null is
// written.
std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (static_cast<size_t>(last - first) < text.size()) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// The standard spellings of the values that are not numbers.
bool NotFinite(double value, std::string& text) {
    // The sign comes from the sign bit, because every ordered comparison with a NaN is false.
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
        return true;
    }
    if (std::isinf(value)) {
        text = value < 0.0 ? "-inf" : "inf";
        return true;
    }
    return false;
}

// The fewest significant digits that read back as `value` (positive and finite), with the
// power of ten of the first: value ~ 0.d1d2... x 10^(exponent + 1).
template <typename T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
    // Nine significant digits identify any float and 17 any double, so the last precision tried
    // reads back equal. The precision counts digits after the point, hence the strict bound below.
    constexpr int kMostDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    char text[64];
    for (int precision = 0; precision < kMostDigits; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
        // Compared in T's own type: "1e-01" reads back as 0.1f, but as a double it differs from
        // 0.1f widened, which would drag in needless digits. For 1.5, precision 0 fails and
        // precision 1 gives digits "15", exponent 0.
        const bool same = sizeof(T) == sizeof(float)
                              ? std::strtof(text, nullptr) == static_cast<float>(value)
                              : std::strtod(text, nullptr) == static_cast<double>(value);
        if (same) {
            break;
        }
    }
    digits.clear();
    const char* p = text;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits.push_back(*p);
        }
    }
    exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
}

// The exponent has a sign and at least two digits: "15" with exponent 7 gives "1.5e+07". A single
// digit gets no point.
std::string Scientific(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) {
        text += '.';
        text.append(digits, 1, std::string::npos);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + tail;
}

// `magnitude` is the value the digits stand for: a whole number is written with all its digits,
// as the standard does, which past 2^53 are not the shortest digits padded with zeros.
std::string Fixed(const std::string& digits, int exponent, double magnitude) {
    const int count = static_cast<int>(digits.size());
    // Digits "15" with exponent -3 become "0.0015": two zeros stand between the point and the
    // first digit.
    if (exponent < 0) {
        return "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    // No digit falls after the point, as with "12" and exponent 3 for 1200. The largest double has
    // 309 digits, which the buffer holds.
    if (count <= exponent + 1) {
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        return whole;
    }
    return digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
           digits.substr(static_cast<size_t>(exponent + 1));
}

template <typename T>
std::to_chars_result Shortest(char* first, char* last, T value, std::chars_format format,
                              bool plain) {
    std::string text;
    if (NotFinite(static_cast<double>(value), text)) {
        return Put(first, last, text);
    }
    // Taken from the sign bit so that negative zero keeps its "-"; the digits below are made from
    // the magnitude alone.
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) {
        return Put(first, last, sign + (format == std::chars_format::scientific ? "0e+00" : "0"));
    }
    std::string digits;
    int exponent = 0;
    ShortestDigits(std::fabs(value), digits, exponent);
    if (plain) {
        // The shorter form wins and a tie goes to fixed: 10000 stays "10000" against "1e+04",
        // while 100000 becomes "1e+05".
        const std::string fixed = Fixed(digits, exponent, std::fabs(static_cast<double>(value)));
        const std::string scientific = Scientific(digits, exponent);
        return Put(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
    }
    switch (format) {
        case std::chars_format::scientific:
            return Put(first, last, sign + Scientific(digits, exponent));
        case std::chars_format::fixed:
            return Put(first, last,
                       sign + Fixed(digits, exponent, std::fabs(static_cast<double>(value))));
        case std::chars_format::hex: {
            char hex[64];
            std::snprintf(hex, sizeof hex, "%a", std::fabs(static_cast<double>(value)));
            // Skips the "0x" that %a writes.
            return Put(first, last, sign + (hex + 2));
        }
        default: {
            // %g's rule with the shortest digits as the precision.
            const int precision = static_cast<int>(digits.size());
            // 12.5 has three digits and exponent 1, so it stays fixed; 1200 has two digits and
            // exponent 3, so it becomes "1.2e+03".
            return Put(
                first, last,
                sign + (exponent < -4 || exponent >= std::max(precision, 1)
                            ? Scientific(digits, exponent)
                            : Fixed(digits, exponent, std::fabs(static_cast<double>(value)))));
        }
    }
}

// Where a number of the given format that from_chars would read ends; `first` when there is none.
const char* NumberEnd(const char* first, const char* last, std::chars_format format) {
    // Stricter than strtod, which would also take leading spaces, a "+" or a "0x" prefix; here the
    // first two give no number and "0x10" ends after the "0".
    const char* p = first;
    if (p < last && *p == '-') {
        ++p;
    }
    // Ignores case by setting the ASCII lowercase bit, so `w` must be lowercase letters.
    auto word = [&](const char* q, const char* w) {
        const size_t n = std::strlen(w);
        if (static_cast<size_t>(last - q) < n) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            if ((q[i] | 0x20) != w[i]) {
                return false;
            }
        }
        return true;
    };
    // Tried before "inf", which would otherwise match and leave "inity" unread.
    if (word(p, "infinity")) {
        return p + 8;
    }
    if (word(p, "inf")) {
        return p + 3;
    }
    if (word(p, "nan")) {
        const char* q = p + 3;
        // The bracketed part counts only when it is closed: "nan(1" ends right after "nan".
        if (q < last && *q == '(') {
            const char* r = q + 1;
            while (r < last && (std::isalnum(static_cast<unsigned char>(*r)) || *r == '_')) {
                ++r;
            }
            if (r < last && *r == ')') {
                return r + 1;
            }
        }
        return q;
    }
    auto digit = [&](const char* q) { return q < last && *q >= '0' && *q <= '9'; };
    int mantissaDigits = 0;
    while (digit(p)) {
        ++p;
        ++mantissaDigits;
    }
    if (p < last && *p == '.') {
        const char* q = p + 1;
        int fraction = 0;
        while (digit(q)) {
            ++q;
            ++fraction;
        }
        // A digit on either side is enough, so "5." and ".5" are numbers and a lone "." is not.
        if (mantissaDigits + fraction > 0) {
            p = q;
            mantissaDigits += fraction;
        }
    }
    if (mantissaDigits == 0) {
        return first;
    }
    if (format != std::chars_format::fixed && p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) {
            ++q;
        }
        // An exponent without digits is left unread: "1e+" ends after the "1".
        if (digit(q)) {
            while (digit(q)) {
                ++q;
            }
            return q;
        }
    }
    // Scientific input must have an exponent, so "12" alone is no number here.
    if (format == std::chars_format::scientific) {
        return first;
    }
    return p;
}

// On every failure `value` keeps what it held.
template <typename T>
std::from_chars_result Read(const char* first, const char* last, T& value,
                            std::chars_format format) {
    if (format == std::chars_format::hex) {
        return {first, std::errc::invalid_argument};
    }
    const char* end = NumberEnd(first, last, format);
    if (end == first) {
        return {first, std::errc::invalid_argument};
    }
    // The copy supplies the terminating null strtod needs and stops it from reading beyond the
    // marked end.
    const std::string text(first, end);
    // A successful parse does not reset errno, so an old ERANGE would be mistaken for this one's.
    errno = 0;
    const T parsed = sizeof(T) == sizeof(double)
                         ? static_cast<T>(std::strtod(text.c_str(), nullptr))
                         : static_cast<T>(std::strtold(text.c_str(), nullptr));
    // ERANGE may also accompany a tiny but nonzero result such as "1e-310", which is kept. "1e400"
    // as a double becomes infinite and is refused, while a spelled-out "inf" sets no error and
    // passes.
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) {
        return {end, std::errc::result_out_of_range};
    }
    value = parsed;
    return {end, std::errc()};
}

}  // namespace

std::to_chars_result ToCharsFallback(char* first, char* last, double value) {
    return Shortest(first, last, value, std::chars_format::general, true);
}

// Kept apart from the double overload so that 0.1f gives "0.1" and not "0.10000000149011612".
std::to_chars_result ToCharsFallback(char* first, char* last, float value) {
    return Shortest(first, last, value, std::chars_format::general, true);
}

// The requested form is used even when it is longer: 100000 in fixed is "100000", not "1e+05".
std::to_chars_result ToCharsFallback(char* first, char* last, double value,
                                     std::chars_format format) {
    return Shortest(first, last, value, format, false);
}

std::to_chars_result ToCharsFallback(char* first, char* last, double value,
                                     std::chars_format format, int precision) {
    std::string text;
    if (NotFinite(value, text)) {
        return Put(first, last, text);
    }
    const char* spec = format == std::chars_format::scientific ? "%.*e"
                       : format == std::chars_format::fixed    ? "%.*f"
                       : format == std::chars_format::hex      ? "%.*a"
                                                               : "%.*g";
    // Measured first because the length depends on value and precision. The extra byte is for the
    // null snprintf writes, removed again afterwards.
    const int size = std::snprintf(nullptr, 0, spec, precision, value);
    text.resize(static_cast<size_t>(size) + 1);
    std::snprintf(text.data(), text.size(), spec, precision, value);
    text.pop_back();
    if (format == std::chars_format::hex) {
        // The standard's hex form has no "0x" prefix.
        const size_t x = text.find('x');
        // Erases from the "0" before the "x", which is not always at the start: "-0x1.8p+1"
        // becomes "-1.8p+1".
        text.erase(x - 1, 2);
    }
    return Put(first, last, text);
}

std::from_chars_result FromCharsFallback(const char* first, const char* last, double& value,
                                         std::chars_format format) {
    return Read(first, last, value, format);
}

// Range is judged by long double itself, so where that type is wider than double, "1e400" can be
// read here.
std::from_chars_result FromCharsFallback(const char* first, const char* last, long double& value,
                                         std::chars_format format) {
    return Read(first, last, value, format);
}

}  // namespace quillow::float_chars
