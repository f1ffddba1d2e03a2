#include <gtest/gtest.h>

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
        b.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(a.Range(3, 3), 3);
}

}  // namespace
}  // namespace quillow
