#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillow {

// The boosters of the rotation; a value's name is also its lookup key ("Profit").
enum class BoosterType : int32_t {
    Profit = 0,
    Speed = 1,
    Grow = 2,
};

inline constexpr std::array<std::string_view, 3> kBoosterTypeNames = {"Profit", "Speed", "Grow"};

inline constexpr bool IsDefinedBoosterType(BoosterType t) {
    return static_cast<int32_t>(t) >= 0 &&
           static_cast<int32_t>(t) < static_cast<int32_t>(kBoosterTypeNames.size());
}

// The value's name, or an empty text for a number outside the enumeration.
inline std::string_view BoosterTypeName(BoosterType t) {
    return IsDefinedBoosterType(t) ? kBoosterTypeNames[static_cast<size_t>(t)] : std::string_view{};
}

}  // namespace quillow
