#pragma once

#include <cstdint>

namespace quillow {

// The controls whose shine the shine manager starts and stops.
enum class Shine : int32_t {
    MinionBtn = 0,
    UpgradesBtn = 1,
    DressingRoomBtn = 2,
    BoxIndicator = 3,
    WelcomeBundleBadge = 4,
    MessageUs = 5,
};

// The value's name ("UpgradesBtn"); a value outside the enumeration reads as "".
inline const char* ShineName(Shine shine) {
    static constexpr const char* kNames[] = {"MinionBtn",          "UpgradesBtn",
                                             "DressingRoomBtn",    "BoxIndicator",
                                             "WelcomeBundleBadge", "MessageUs"};
    const auto index = static_cast<int32_t>(shine);
    return index >= 0 && index <= 5 ? kNames[index] : "";
}

}  // namespace quillow
