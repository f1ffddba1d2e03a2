/*
 * Reads whole texts as decimal numbers and words the reason when one is refused. Both readers drop
 * a leading plus, convert, and accept the result only if the conversion ended at the last
 * character. The explaining functions repeat the conversion, so call them only for a text that was
 * refused: given a good number they would still answer that it is not one.
 */
#include "app/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/FloatChars.h"
#include "platform/MessageText.h"

namespace quillow {

namespace {
// from_chars refuses a leading '+', which people write; a second sign stays an error.
std::string_view DropPlus(std::string_view text) {
    // A lone "+" keeps its sign, so it reaches the conversion and is refused there instead of
    // becoming an empty text.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

// Only digits, a point, an exponent and signs: this keeps out "inf", "nan" and hex forms.
bool DecimalCharacters(std::string_view text) {
    for (char ch : text) {
        const bool allowed = (ch >= '0' && ch <= '9') || ch == '.' || ch == 'e' || ch == 'E' ||
                             ch == '-' || ch == '+';
        if (!allowed) {
            return false;
        }
    }
    return !text.empty();
}
}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
    text = DropPlus(text);
    if (!DecimalCharacters(text)) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, ec] =
        FromChars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The end check refuses "1.2.3", which passes the character filter but converts only up to the
    // second point.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string WhyNotDecimal(std::string_view text) {
    const std::string_view digits = DropPlus(text);
    if (DecimalCharacters(digits)) {
        double value = 0.0;
        const auto [end, ec] = FromChars(digits.data(), digits.data() + digits.size(), value,
                                         std::chars_format::general);
        // The range message needs the whole text to be a number: "1e999" gets it, "1e999x" does
        // not.
        if (ec == std::errc::result_out_of_range && end == digits.data() + digits.size()) {
            return Quoted(text) +
                   " is out of range (a number is 0 or between 4.9e-324 and 1.8e308 in size)";
        }
    }
    return Quoted(text) + " is not a number";
}

std::optional<int64_t> ParseInteger(std::string_view text) {
    text = DropPlus(text);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string WhyNotInteger(std::string_view text) {
    const std::string_view digits = DropPlus(text);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // 9223372036854775808 is one past the largest int64_t and so gets the range message.
    if (!digits.empty() && ec == std::errc::result_out_of_range &&
        end == digits.data() + digits.size()) {
        return Quoted(text) + " is out of range (beyond 64 bits)";
    }
    return Quoted(text) + " is not a whole number";
}

}  // namespace quillow
