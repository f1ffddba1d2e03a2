#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillow {

// What a rewarded video is watched for; controls name a purpose by the value's name.
enum class VideoType : int32_t {
    OfflineEarnings = 0,
    LevelUp = 1,
    ReloadBoosters = 2,
    Drone = 3,
    TimeBoostOffline = 4,
};

inline constexpr std::array<std::string_view, 5> kVideoTypeNames = {
    "OfflineEarnings", "LevelUp", "ReloadBoosters", "Drone", "TimeBoostOffline"};

// The value's name, or an empty text for a number outside the enumeration.
inline std::string_view VideoTypeName(VideoType t) {
    const auto index = static_cast<int32_t>(t);
    return index >= 0 && index < static_cast<int32_t>(kVideoTypeNames.size())
               ? kVideoTypeNames[static_cast<size_t>(index)]
               : std::string_view{};
}

// The value with this name, case ignored.
std::optional<VideoType> ParseVideoType(std::string_view name);

}  // namespace quillow
