#pragma once

#include <optional>

namespace quillow {

// The window frame loop's decision once a frame was presented: how long to wait before the next
// frame, and when that one is due. Times are seconds on one steady clock.
struct FramePace {
    double waitSeconds = 0.0;
    double nextDeadline = 0.0;

    // A present that took this long waited for the display, which then sets the rate: copying a
    // frame to the window takes far less, and a software renderer's "vsync" returns at once.
    static constexpr double kBlockingPresentSeconds = 0.002;
};

// Paces a frame presented at `now`, whose present took `presentSeconds`, to its `deadline` (none
// for the first frame or after a pause), the next deadline `targetSeconds` later; unless the
// present measurably waited for the display, which then paces the loop. A frame that missed its
// deadline by more than a whole frame starts the count afresh instead of hurrying the frames
// after it.
FramePace PaceFrame(std::optional<double> deadline, double now, double presentSeconds,
                    double targetSeconds);

}  // namespace quillow
