/*
 * Builds the CLI11 validators for numeric options. Each one parses the option's text strictly,
 * checks its bounds and returns either an error message or an empty string, which CLI11 takes as
 * success. On success the text is rewritten through its reference, so later conversion sees the
 * plain form.
 */
#include "app/NumberOptions.h"

#include <array>
#include <cstdint>

#include "app/DecimalText.h"
#include "app/NumberText.h"
#include "platform/FloatChars.h"
#include "platform/MessageText.h"

namespace quillow {

namespace {

// The shortest text that reads back as `value`; `format` fixed for bounds in messages.
std::string NumberText(double value, std::chars_format format) {
    // A bound shown in fixed form has to fit in these 64 characters.
    std::array<char, 64> text{};
    const auto written = ToChars(text.data(), text.data() + text.size(), value, format);
    return std::string(text.data(), written.ptr);
}

}  // namespace

CLI::Validator SeedOption() {
    return CLI::Validator(
        [](std::string& text) {
            const auto seed = DecimalDigits<uint64_t>(text);
            if (!seed) {
                return Quoted(text) + " is not a whole number from 0 to " +
                       std::to_string(UINT64_MAX);
            }
            // Printing the parsed value drops leading zeros: "007" is handed on as "7".
            text = std::to_string(*seed);
            return std::string();
        },
        "SEED");
}

CLI::Validator WholeNumberOption(int low, int high, const std::string& name) {
    return CLI::Validator(
        [low, high](std::string& text) {
            const auto value = DecimalDigits<int>(text);
            // The empty test comes first, so the value is only read when parsing succeeded. Both
            // bounds are themselves accepted.
            if (!value || *value < low || *value > high) {
                return Quoted(text) + " is not a whole number from " + std::to_string(low) +
                       " to " + std::to_string(high);
            }
            text = std::to_string(*value);
            return std::string();
        },
        name);
}

CLI::Validator DecimalOption(double low, double high, const std::string& name) {
    return CLI::Validator(
        [low, high](std::string& text) {
            const auto value = ParseDecimal(text);
            if (!value) {
                return WhyNotDecimal(text);
            }
            if (*value < low || *value > high) {
                return Quoted(text) + " is not a number from " +
                       NumberText(low, std::chars_format::fixed) + " to " +
                       NumberText(high, std::chars_format::fixed);
            }
            // The shortest general form loses nothing: "2.50" becomes "2.5", which reads back as
            // the same double.
            text = NumberText(*value, std::chars_format::general);
            return std::string();
        },
        name);
}

}  // namespace quillow
