/*
 * Derives purchase times from the running count in the rows, and from them the gaps that tell how
 * steadily a run moves on. Purchases and gaps stop at the window, while level3 and winter are
 * looked for in the whole run.
 */
#include "sim/SimPace.h"

#include <algorithm>

namespace quillow {

std::vector<double> PurchaseTimes(const SimResult& run) {
    std::vector<double> times;
    // Purchases already in the first row are the baseline and get no entry. Counts of 2, 2, 5 at
    // seconds 1, 2, 3 give three entries of 3.
    int before = run.rows.empty() ? 0 : run.rows.front().purchases;
    for (const SimRow& r : run.rows) {
        for (int i = before; i < r.purchases; ++i) {
            times.push_back(r.second);
        }
        before = std::max(before, r.purchases);
    }
    return times;
}

SimPace MeasurePace(const SimResult& run, double windowSeconds) {
    SimPace pace;
    for (const SimRow& r : run.rows) {
        if (!pace.level3 && (r.world > 0 || r.level >= 3)) {
            pace.level3 = r.second;
        }
        if (!pace.winter && (r.world > 0 || r.level >= 10)) {
            pace.winter = r.second;
        }
    }
    std::vector<double> times;
    for (double t : PurchaseTimes(run)) {
        if (t <= windowSeconds) {
            times.push_back(t);
        }
    }
    pace.purchases = static_cast<int>(times.size());
    if (times.empty()) {
        pace.longestGap =
            run.rows.empty() ? 0.0 : std::min<double>(run.rows.back().second, windowSeconds);
        pace.medianGap = pace.longestGap;
        return pace;
    }
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i) {
        gaps.push_back(times[i] - times[i - 1]);
    }
    const double end = std::min<double>(run.rows.back().second, windowSeconds);
    // With purchases at 10 and 40 and an end at 100, the gaps are 30 and 60: longest 60, median
    // 45.
    gaps.push_back(end - times.back());
    pace.longestGap = *std::max_element(gaps.begin(), gaps.end());
    std::sort(gaps.begin(), gaps.end());
    const size_t n = gaps.size();
    pace.medianGap = n % 2 == 1 ? gaps[n / 2] : (gaps[n / 2 - 1] + gaps[n / 2]) / 2.0;
    return pace;
}

}  // namespace quillow
