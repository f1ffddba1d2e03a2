/*
 * Turns a level name into an spdlog level and settles which of two optional texts decides it. The
 * chooser hands the first text that is given to the parser and stops there, so a bad name throws
 * instead of falling through to the next source.
 */
#include "app/LogLevel.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace quillow {

std::optional<spdlog::level::level_enum> ParseLogLevel(std::string_view name) {
    using spdlog::level::level_enum;
    static constexpr std::array<std::pair<std::string_view, level_enum>, 6> kLevels{{
        {"trace", level_enum::trace},
        {"debug", level_enum::debug},
        {"info", level_enum::info},
        {"warn", level_enum::warn},
        {"error", level_enum::err},
        {"off", level_enum::off},
    }};
    for (const auto& [text, level] : kLevels) {
        if (name == text) {
            return level;
        }
    }
    return std::nullopt;
}

spdlog::level::level_enum ChooseLogLevel(const std::optional<std::string>& fromCommandLine,
                                         const char* fromEnvironment,
                                         spdlog::level::level_enum fallback) {
    if (fromCommandLine) {
        if (const auto level = ParseLogLevel(*fromCommandLine)) {
            return *level;
        }
        throw std::invalid_argument("--log-level must be one of " + std::string(kLogLevelNames));
    }
    // An empty variable counts as unset and leads to `fallback`, whereas an empty command-line
    // value is still a choice and throws above.
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        if (const auto level = ParseLogLevel(fromEnvironment)) {
            return *level;
        }
        throw std::invalid_argument("QUILLOW_LOG must be one of " + std::string(kLogLevelNames));
    }
    return fallback;
}

}  // namespace quillow
