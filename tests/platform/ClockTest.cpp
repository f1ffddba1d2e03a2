/*
 * Checks time arithmetic on 100-nanosecond ticks and a seeded random source. Times enter as ISO
 * text with a UTC offset in seconds, or as Unix seconds, are held as UTC ticks, and leave as
 * packed integers or ISO text, so the round trip compares ticks as well as text. The random test
 * runs two generators from one seed side by side, which works only while both make the same draws
 * in the same order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/Clock.h"
#include "platform/Random.h"

namespace quillow {
namespace {

TEST(ClockTest, PackedDateFormRoundTripsAndMarksLocalTime) {
    auto t = LocalTime::ParseIsoLocal("2026-12-23T10:30:00", 3600);
    ASSERT_TRUE(t);
    const int64_t packed = t->ToPacked();
    EXPECT_LT(packed, 0) << "the top bit marks a local time";
    EXPECT_EQ(static_cast<uint64_t>(packed) & 0x3FFFFFFFFFFFFFFFull,
              static_cast<uint64_t>(t->ticks));
    // 2026-12-23 09:30 UTC in ticks since 0001-01-01.
    EXPECT_EQ(t->ticks, 639336150000000000);
    auto back = LocalTime::FromPacked(packed, 3600);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ticks, t->ticks);
    EXPECT_EQ(back->ToIsoLocal(), "2026-12-23T10:30:00");
    // Without its two top bits this holds about 4.6e18 ticks, past the end of year 9999 at about
    // 3.2e18, so unpacking has to fail.
    EXPECT_FALSE(LocalTime::FromPacked(static_cast<int64_t>(0xBFFFFFFFFFFFFFFFull), 0));
}

TEST(ClockTest, IsoParsingRejectsBadDates) {
    for (const char* bad : {"2026-02-30T00:00:00", "2026-13-01T00:00:00", "2026-01-01 00:00:00",
                            "2026-01-01T24:00:00", "yesterday", "2026-01-01T00:00:00Z"}) {
        EXPECT_FALSE(LocalTime::ParseIsoLocal(bad, 0)) << bad;
    }
}

TEST(ClockTest, ManualClockMovesBothWays) {
    ManualClock c(LocalTime::FromUnixSeconds(1000.0));
    LocalTime start = c.Now();
    c.Advance(90.5);
    EXPECT_DOUBLE_EQ(c.Now().SecondsSince(start), 90.5);
    c.Advance(-100.0);
    EXPECT_DOUBLE_EQ(c.Now().SecondsSince(start), -9.5);
}

TEST(ClockTest, AMoveBeyondThePackedDateRangeIsRefusedAndNeverOverflows) {
    const LocalTime start = *LocalTime::ParseIsoLocal("2027-05-01T09:00:00", 0);
    // Whole seconds to the last second of year 9999, and back to the first tick of year 1.
    const double toEnd = static_cast<double>((LocalTime::kMaxTicks - start.ticks) / 10'000'000);
    // The start is a whole second at offset 0, so this division is exact and the move lands on
    // tick 0.
    const double toBeginning = -static_cast<double>(start.ticks / 10'000'000);
    ASSERT_TRUE(start.TryAddSeconds(toEnd - 1.0));
    EXPECT_EQ(start.TryAddSeconds(toEnd - 1.0)->ToIsoLocal(), "9999-12-31T23:59:58");
    ASSERT_TRUE(start.TryAddSeconds(toBeginning));
    EXPECT_EQ(start.TryAddSeconds(toBeginning)->ticks, 0);
    // 9.2e11 seconds is 9.2e18 ticks, which fits an int64_t by itself but overflows once the
    // start's 6.4e17 is added.
    for (double seconds :
         {toEnd + 1.0, toBeginning - 1.0, 9.2e11, -9.2e11, 1e300, -1e300,
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(start.TryAddSeconds(seconds)) << seconds;
    }
    // The unchecked move stays within the range the save holds.
    EXPECT_EQ(start.AddSeconds(9.2e11).ticks, LocalTime::kMaxTicks);
    EXPECT_EQ(start.AddSeconds(-1e300).ticks, 0);
    EXPECT_EQ(start.AddSeconds(3600.0).ToIsoLocal(), "2027-05-01T10:00:00");
}

TEST(RandomTest, RangesHaveTheirBoundsAndASeedRepeats) {
    Random a(42), b(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.Range(0, 5);
        EXPECT_EQ(v, b.Range(0, 5));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        sawLow |= v == 0;
        sawHigh |= v == 4;
        const float f = a.Range(-1.0f, 1.0f);
        // The same draw keeps b in step with a; without it the next integer comparison would read
        // different parts of the sequence.
        b.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower bound.
    EXPECT_EQ(a.Range(3, 3), 3);
}

}  // namespace
}  // namespace quillow
