/*
 * Defines the reportable player events and turns one into its text by using its number as an index
 * into a parallel array of names.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillow {

// Reported player actions; the value's name is the event's name on the wire.
enum class AnalyticsEvent : int32_t {
    LevelUpVideoWatched = 0,
    LevelUpGetCoinsWithoutVideo,
    OfflineEarningsVideoWatched,
    LevelUp,
    OfflineEarningsHUDOpen,
    VideoBoosterUsedTruckDeliveryTime,
    VideoDronCoins,
    VideoTotal,
    Shared,
    SendEmail,
    InterstitialShown,
    VideoTimeBoostOffline,
    ProfitBooster_VideoWatched,
    GrowBooster_VideoWatched,
    SpeedBooster_VideoWatched,
    UpgradeField,
    UpgradeProfit,
    UpgradeWorker,
    GoToWorld2,
    GoToWorld3,
};

// Must keep the enum's order: LevelUp is 3, and so is the index of its name. A name inserted out
// of step shifts those after it, and one left out leaves an empty text at the end without a
// compile error.
inline constexpr std::array<std::string_view, 20> kAnalyticsEventNames = {
    "LevelUpVideoWatched",
    "LevelUpGetCoinsWithoutVideo",
    "OfflineEarningsVideoWatched",
    "LevelUp",
    "OfflineEarningsHUDOpen",
    "VideoBoosterUsedTruckDeliveryTime",
    "VideoDronCoins",
    "VideoTotal",
    "Shared",
    "SendEmail",
    "InterstitialShown",
    "VideoTimeBoostOffline",
    "ProfitBooster_VideoWatched",
    "GrowBooster_VideoWatched",
    "SpeedBooster_VideoWatched",
    "UpgradeField",
    "UpgradeProfit",
    "UpgradeWorker",
    "GoToWorld2",
    "GoToWorld3",
};

// Numbers outside 0 to 19 give an empty text; the index is tested while still signed, so negative
// ones are caught too.
inline std::string_view AnalyticsEventName(AnalyticsEvent e) {
    const auto index = static_cast<int32_t>(e);
    return index >= 0 && index < static_cast<int32_t>(kAnalyticsEventNames.size())
               ? kAnalyticsEventNames[static_cast<size_t>(index)]
               : std::string_view{};
}

}  // namespace quillow
