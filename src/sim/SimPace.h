#pragma once

#include <optional>
#include <vector>

#include "sim/Simulator.h"

namespace quillow {

// How a run's first hour went, measured against the pace a first hour should keep.
struct SimPace {
    // Seconds until level 3 (the first rating prompt), and until the next world opened.
    std::optional<double> level3;
    std::optional<double> winter;
    // Between consecutive purchases within the window, and from the last one to its end.
    double longestGap = 0.0;
    double medianGap = 0.0;
    int purchases = 0;

    // The targets of the first hour.
    static constexpr double kLevel3AtLeast = 180.0;
    static constexpr double kWinterFrom = 25.0 * 60.0;
    static constexpr double kWinterBy = 60.0 * 60.0;
    static constexpr double kLongestGapAtMost = 240.0;
    static constexpr double kMedianGapAtMost = 90.0;
    static constexpr double kVideosSoonerBy = 0.25;

    bool Level3Ok() const { return level3 && *level3 >= kLevel3AtLeast; }
    bool WinterOk() const { return winter && *winter >= kWinterFrom && *winter <= kWinterBy; }
    bool GapsOk() const {
        return purchases > 0 && longestGap <= kLongestGapAtMost && medianGap <= kMedianGapAtMost;
    }
};

// Measured over the first `windowSeconds` of the rows (second by second).
SimPace MeasurePace(const SimResult& run, double windowSeconds = 3600.0);
// The purchases' times in seconds, one entry per purchase (several may share a second).
std::vector<double> PurchaseTimes(const SimResult& run);

}  // namespace quillow
