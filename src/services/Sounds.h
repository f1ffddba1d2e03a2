/*
 * Ties each sound effect's number to its text through three parts that depend on each other: an
 * enumeration counted from 0, a count, and a table of names in the same order. A value's number is
 * its index in the table, so a value added, removed or moved in one list must change in the other
 * too. SoundsName reads the table directly; ParseSounds goes from text to value, and its optional
 * result keeps a failure distinct from OpenPanel, which is 0.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillow {

// The game's one-shot sound effects; the name of a value is also its clip's name.
enum class Sounds : int32_t {
    // The values run without gaps from 0 to 16, as the table below needs.
    OpenPanel = 0,
    ClosePanel,
    ButtonClick,
    OnLevelUp,
    NotEnough,
    BoosterActivated,
    OnUpgrade,
    OnFloorUnlocked,
    OnGotMoneyFromTruck,
    RateMePanelAppear,
    GetCoinsReward,
    OnVideoWatched,
    AccelerationWorkers,
    LoadBoxesToTruck,
    Upgrade,
    LvlUp,
    Collect,
};

// One more than the last value, Collect, which is 16. It also sizes the table: too many names fail
// to compile, while too few leave empty texts at the end without an error.
inline constexpr int kSoundsCount = 17;

inline constexpr std::array<std::string_view, kSoundsCount> kSoundsNames = {"OpenPanel",
                                                                            "ClosePanel",
                                                                            "ButtonClick",
                                                                            "OnLevelUp",
                                                                            "NotEnough",
                                                                            "BoosterActivated",
                                                                            "OnUpgrade",
                                                                            "OnFloorUnlocked",
                                                                            "OnGotMoneyFromTruck",
                                                                            "RateMePanelAppear",
                                                                            "GetCoinsReward",
                                                                            "OnVideoWatched",
                                                                            "AccelerationWorkers",
                                                                            "LoadBoxesToTruck",
                                                                            "Upgrade",
                                                                            "LvlUp",
                                                                            "Collect"};

// The value's name, or an empty text for a number outside the enumeration.
inline std::string_view SoundsName(Sounds s) {
    // The enumeration can hold any 32-bit number, so both ends are checked before indexing: -1 and
    // 17 give an empty text.
    const auto index = static_cast<int32_t>(s);
    return index >= 0 && index < kSoundsCount ? kSoundsNames[static_cast<size_t>(index)]
                                              : std::string_view{};
}

// The value with this name, case ignored.
std::optional<Sounds> ParseSounds(std::string_view name);

}  // namespace quillow
