#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

namespace quillow {

// One row of the suffix table: the suffix applies from 10^DecimalValue upwards.
struct SuffixPair {
    int DecimalValue;
    std::string SuffixName;
};

// Turns an amount into a short text with a magnitude suffix: K, M, B, T, then "aa" onwards.
// Game code reaches it through NumberSystem.
class NiceCurrencyFormat : public Behaviour<NiceCurrencyFormat> {
  public:
    // `round` is the number of decimals kept before the suffix is chosen (0 to 15, otherwise
    // std::invalid_argument); NumberSystem passes 2.
    static std::string ConvertToString(double valueToConvert, int round);
    static std::string ConvertToStringTwoNumbers(double valueToConvert, int round);

    // Appends ConvertToString(value, 2), a tab and ConvertToStringTwoNumbers(value, 2), working
    // out the value's rounding and row once for both (the `format` tool's line).
    static void AppendBoth(double valueToConvert, std::string& text);

    // The suffix table in descending order of DecimalValue, filled on first use.
    static const std::vector<SuffixPair>& SuffixPairs();

  private:
    static std::string Convert(double valueToConvert, int round, bool twoDecimals);
    // The texts for `round` 2, the one callers use, without the table scan and with whole
    // numbers written directly: the one-decimal text, the two-decimal text, or both with a tab
    // between. False (with `text` untouched) for the few values it leaves to Convert's steps.
    static bool AppendTwoPlaces(double valueToConvert, bool oneDecimal, bool twoDecimals,
                                std::string& text);

    // Kept for the whole process, across scene loads; filled without a lock, so the first
    // conversion must not race another thread's.
    static inline std::vector<SuffixPair> _suffixPairList;
};

}  // namespace quillow
