#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillow {

// A finite decimal number such as "12", "-0.5", "+3" or "2.5e6"; nullopt for anything else
// (blanks, hex, "inf", "nan", trailing characters, values beyond a double's range).
std::optional<double> ParseDecimal(std::string_view text);

// A whole decimal number in the range of a 64-bit integer, with an optional sign.
std::optional<int64_t> ParseInteger(std::string_view text);

}  // namespace quillow
