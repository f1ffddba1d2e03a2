#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace quillow {

// TEXT as a whole number made of decimal digits only, when it fits T: no sign, no spaces, no
// "0x" (so "010" is ten).
template <typename T>
std::optional<T> DecimalDigits(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto parsed = std::from_chars(text.data(), end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace quillow
