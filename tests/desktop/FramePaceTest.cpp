/*
 * Checks PaceFrame, which turns a deadline, the current time and the length of the last present
 * into a wait and the next deadline. A table pins single decisions. A simulated clock then feeds
 * each returned deadline into the next call and measures the resulting frame rate, so errors that
 * build up over many frames show too.
 */
#include "platform/desktop/FramePace.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillow {
namespace {

constexpr double kTarget = 1.0 / 60.0;

struct PaceCase {
    const char* what;
    // Empty before the first frame: there is nothing to wait for, and the next deadline is one
    // target frame after now.
    std::optional<double> deadline;
    double now, presentSeconds;
    double wait, nextDeadline;
};

class PaceFrameTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PaceFrameTest, WaitsForTheDeadlineOnlyWhenThePresentDidNot) {
    const PaceCase& c = GetParam();
    const FramePace pace = PaceFrame(c.deadline, c.now, c.presentSeconds, kTarget);
    EXPECT_NEAR(pace.waitSeconds, c.wait, 1e-9) << c.what;
    EXPECT_NEAR(pace.nextDeadline, c.nextDeadline, 1e-9) << c.what;
}

// At 10 ms late the next deadline still counts from 10.0, but at 500 ms late it counts from now,
// 10.5. After a blocking present it also counts from now, 9.99.
INSTANTIATE_TEST_SUITE_P(
    Frames, PaceFrameTest,
    ::testing::Values(PaceCase{"the first frame", std::nullopt, 5.0, 0.0, 0.0, 5.0 + kTarget},
                      PaceCase{"early, with a present that returned at once", 10.0, 9.99, 0.0001,
                               0.01, 10.0 + kTarget},
                      PaceCase{"a software present a little under the blocking time", 10.0, 9.99,
                               0.0019, 0.01, 10.0 + kTarget},
                      PaceCase{"late by less than a frame: the next deadline keeps the rhythm",
                               10.0, 10.01, 0.0, 0.0, 10.0 + kTarget},
                      PaceCase{"late by more than a frame: the count starts afresh", 10.0, 10.5,
                               0.0, 0.0, 10.5 + kTarget},
                      PaceCase{"a present that waited for the display", 10.0, 9.99, 0.012, 0.0,
                               9.99 + kTarget}));

// A frame that takes `work` seconds to make, presented in `present` seconds.
double SimulatedRate(double work, double present, int frames) {
    std::optional<double> deadline;
    double now = 100.0;
    for (int i = 0; i < frames; ++i) {
        // The clock passes the present before PaceFrame is asked, so now is the time after
        // presenting.
        now += work + present;
        const FramePace pace = PaceFrame(deadline, now, present, kTarget);
        EXPECT_GE(pace.waitSeconds, 0.0);
        now += pace.waitSeconds;
        deadline = pace.nextDeadline;
    }
    return frames / (now - 100.0);
}

TEST(FramePaceTest, ASoftwareRendererThatNeverWaitsRunsAtTheTargetRate) {
    // Only the first frame goes unpaced: 0.0016 s plus 599 target frames is about 9.985 s, or
    // 60.09 frames per second, hence the tolerance.
    EXPECT_NEAR(SimulatedRate(0.0015, 0.0001, 600), 60.0, 0.2);
}

TEST(FramePaceTest, ARealVsyncSetsTheRateItself) {
    // A 144 Hz display: the present waits out the rest of each refresh.
    const double refresh = 1.0 / 144.0;
    EXPECT_NEAR(SimulatedRate(0.002, refresh - 0.002, 600), 144.0, 0.5);
}

TEST(FramePaceTest, FramesSlowerThanTheTargetAreNeverHeldBack) {
    // Each frame takes 25 ms against a target of 16.7 ms, so any added wait would pull the rate
    // below 40.
    EXPECT_NEAR(SimulatedRate(0.025, 0.0, 200), 40.0, 0.1);
}

}  // namespace
}  // namespace quillow
