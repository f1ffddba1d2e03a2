#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillow {

// A finite decimal number such as "12", "-0.5", "+3" or "2.5e6"; nullopt for anything else
// (blanks, hex, "inf", "nan", trailing characters, values beyond a double's range).
std::optional<double> ParseDecimal(std::string_view text);

// Why TEXT is not read by ParseDecimal, for a message: the quoted text followed by "is out of
// range (...)" for a number too large or too close to 0 for a double, "is not a number" otherwise.
std::string WhyNotDecimal(std::string_view text);

// A whole decimal number in the range of a 64-bit integer, with an optional sign.
std::optional<int64_t> ParseInteger(std::string_view text);

// Why TEXT is not read by ParseInteger: "is out of range" for digits beyond 64 bits, "is not a
// whole number" otherwise, after the quoted text.
std::string WhyNotInteger(std::string_view text);

}  // namespace quillow
