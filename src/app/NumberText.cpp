#include "app/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace quillow {

namespace {
// from_chars refuses a leading '+', which people write; a second sign stays an error.
std::string_view DropPlus(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}
}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
    text = DropPlus(text);
    if (text.empty()) {
        return std::nullopt;
    }
    // Only digits, a point, an exponent and signs: this keeps out "inf", "nan" and hex forms.
    for (char ch : text) {
        const bool allowed = (ch >= '0' && ch <= '9') || ch == '.' || ch == 'e' || ch == 'E' ||
                             ch == '-' || ch == '+';
        if (!allowed) {
            return std::nullopt;
        }
    }
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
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

}  // namespace quillow
