/*
 * Keeps parameter values as text beside a parallel list of their sources, and converts between
 * text and numbers. Lookups scan by name and the index found serves both lists, so the two must
 * keep the same length and order.
 */
#include "config/parseJSON.h"

#include <charconv>
#include <limits>

#include "platform/FloatChars.h"

namespace quillow {

const char* ConfigSourceName(ConfigSource source) {
    switch (source) {
        case ConfigSource::Default:
            return "default";
        case ConfigSource::Cache:
            return "cache";
        case ConfigSource::Remote:
            return "remote";
        case ConfigSource::Cohort:
            return "cohort";
    }
    return "default";
}

// sources_ takes its length from Paramethers, which works because Paramethers is declared first in
// the class and so is initialised first.
parseJSON::parseJSON()
    : Paramethers{{"banner_enabled", "false"},
                  {"interstitials_frequency", "300"},
                  {"interstitials_first_time_delay", "120"},
                  {"interstitials_first_level_up", "3"},
                  {"choose_item_panel_PRO_enabled", "true"},
                  {"ab_test_new_users", "100"}},
      sources_(Paramethers.size(), ConfigSource::Default) {}

// An empty result can also be a stored empty value, so it does not prove that the name is unknown.
std::string parseJSON::GetValue(const std::string& paramether) const {
    for (const auto& [name, value] : Paramethers) {
        if (name == paramether) {
            return value;
        }
    }
    return {};
}

void parseJSON::SetParamether(const std::string& paramether, const std::string& val,
                              ConfigSource source) {
    for (size_t i = 0; i < Paramethers.size(); ++i) {
        if (Paramethers[i].first == paramether) {
            Paramethers[i].second = val;
            sources_[i] = source;
            return;
        }
    }
}

ConfigSource parseJSON::SourceOf(const std::string& paramether) const {
    for (size_t i = 0; i < Paramethers.size(); ++i) {
        if (Paramethers[i].first == paramether) {
            return sources_[i];
        }
    }
    return ConfigSource::Default;
}

std::optional<int32_t> ConfigToInt32(std::string_view text) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Reached with blanks alone or a lone sign; without this check they would convert to 0.
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Tested after every digit, so the 64-bit magnitude cannot overflow however long the text
        // is. One above the maximum passes here because "-2147483648" is valid; the check after
        // the sign is applied refuses "2147483648".
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::string FloatText(float value) {
    char buffer[64];
    const auto result = ToChars(buffer, buffer + sizeof buffer, value);
    // The length comes from result.ptr, so the buffer needs no terminator.
    return std::string(buffer, result.ptr);
}

}  // namespace quillow
