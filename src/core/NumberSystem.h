#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillow {

// Every amount the player sees passes through here: 1350 reads "1.3K" in prices, rewards and
// floating labels, and "1.35K" in the balance. Also the number texts of stored values. Texts
// always use a decimal point.
class NumberSystem {
  public:
    // How amounts of 1000 and more are written: the game's suffixes ("1.35K"), scientific
    // ("1.35e3") or engineering, with an exponent that is a multiple of 3 ("13.50e3"). Smaller
    // amounts read the same in all three.
    enum class Notation : int32_t { Suffixes = 0, Scientific = 1, Engineering = 2 };
    // The player's choice, kept by the settings; outlives scene loads.
    static inline Notation notation = Notation::Suffixes;
    // "suffixes", "scientific", "engineering".
    static const char* NotationName(Notation notation);
    static std::optional<Notation> NotationFromName(std::string_view name);

    // One decimal for short amounts, or no decimals once the front number reaches 10.
    static std::string Output(double number);
    // Two decimals for balances.
    static std::string OutputTwoNumbers(double number);
    // Either text in a given notation: one decimal (`decimals` 1) or two.
    static std::string InNotation(double number, int decimals, Notation notation);

    // The platform's decimal rounding: to 0 decimals exact halves go to the even neighbour; to 1
    // to 15 decimals the scaled value goes to the nearest integer with halves toward zero.
    // Other counts of decimals throw std::invalid_argument.
    static double Round(double value, int decimals);
    // The general number format of stored values: up to 15 significant digits, trailing zeros
    // dropped, exponent form from 1E+15 up and below 1E-04.
    static std::string GeneralFormat(double value);
    // The text of a double kept in the store: the general layout with the fewest digits (up to
    // 17) that read back as exactly the same double, the largest and the smallest ones included.
    static std::string StoredFormat(double value);
    // Fixed decimals (0 to 15, otherwise std::invalid_argument): the value is taken to 15
    // significant digits first, and that text is rounded half away from zero.
    static std::string FixedFormat(double value, int decimals);
    // Reads a number written in the general format (surrounding spaces and a leading "+" allowed);
    // false for anything else, with `value` then set to 0.
    static bool TryParseGeneral(std::string_view text, double& value);
    // Reads a stored double: what TryParseGeneral reads, and also the 15-digit text of the largest
    // double that earlier saves wrote (it lies just past the largest and reads as it).
    static bool TryParseStored(std::string_view text, double& value);
};

}  // namespace quillow
