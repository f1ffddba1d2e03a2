#pragma once

#include <spdlog/common.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillow {

// The names a player or tester may give for how much the game logs, most to least.
inline constexpr const char* kLogLevelNames = "trace, debug, info, warn, error, off";

// NAME as a log level, when it is one of `kLogLevelNames` exactly.
std::optional<spdlog::level::level_enum> ParseLogLevel(std::string_view name);

// The level a command logs at: the command line's choice, else QUILLOW_LOG's, else `fallback`.
// A name that is not a level is a usage error, thrown with a message naming where it came from.
spdlog::level::level_enum ChooseLogLevel(const std::optional<std::string>& fromCommandLine,
                                         const char* fromEnvironment,
                                         spdlog::level::level_enum fallback);

}  // namespace quillow
