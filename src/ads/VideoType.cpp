/*
 * Finds a video purpose by comparing the given text with each known name, ignoring case.
 */
#include "ads/VideoType.h"

#include <cctype>

namespace quillow {

std::optional<VideoType> ParseVideoType(std::string_view name) {
    for (size_t i = 0; i < kVideoTypeNames.size(); ++i) {
        const std::string_view candidate = kVideoTypeNames[i];
        if (candidate.size() != name.size()) {
            continue;
        }
        bool same = true;
        for (size_t c = 0; c < name.size() && same; ++c) {
            same = std::tolower(static_cast<unsigned char>(candidate[c])) ==
                   std::tolower(static_cast<unsigned char>(name[c]));
        }
        if (same) {
            // The index serves as the value because the names follow the enum's order: "drone"
            // matches index 3, Drone.
            return static_cast<VideoType>(i);
        }
    }
    return std::nullopt;
}

}  // namespace quillow
