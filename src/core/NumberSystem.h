#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillow {

// Turns coin amounts into the short texts the player sees: 1350 reads "1.3K" in prices, rewards
// and floating labels, and "1.35K" in the balance. Texts always use a decimal point.
class NumberSystem {
  public:
    // One row of the suffix table: the suffix applies from 10^DecimalValue upwards.
    struct SuffixPair {
        int DecimalValue;
        std::string SuffixName;
    };

    // One decimal for short amounts, or no decimals once the front number reaches 10.
    static std::string Output(double number);
    // Two decimals for balances.
    static std::string OutputTwoNumbers(double number);

    // `round` is the number of decimals kept before the suffix is chosen (0 to 15, otherwise
    // std::invalid_argument); the Output methods pass 2.
    static std::string ConvertToString(double valueToConvert, int round);
    static std::string ConvertToStringTwoNumbers(double valueToConvert, int round);

    // The general number format of stored values: up to 15 significant digits, trailing zeros
    // dropped, exponent form from 1E+15 up and below 1E-04.
    static std::string GeneralFormat(double value);
    // Reads a number written in the general format (surrounding spaces and a leading "+" allowed);
    // false for anything else, with `value` then set to 0.
    static bool TryParseGeneral(std::string_view text, double& value);

    // The suffix table in descending order of DecimalValue, filled on first use.
    static const std::vector<SuffixPair>& SuffixPairs();

  private:
    static std::string Convert(double valueToConvert, int round, bool twoDecimals);

    // Kept for the whole process, across scene loads; filled without a lock, so the first
    // conversion must not race another thread's.
    static inline std::vector<SuffixPair> _suffixPairList;
};

}  // namespace quillow
