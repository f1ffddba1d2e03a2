#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillow {

// An instant with the local offset it was read in. `ticks` counts 100-nanosecond steps since
// 0001-01-01 00:00 UTC.
struct LocalTime {
    int64_t ticks = 0;
    int32_t offsetSeconds = 0;  // local time minus UTC

    static constexpr int64_t kTicksPerSecond = 10'000'000;
    // Ticks from 0001-01-01 to the Unix epoch 1970-01-01.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    // The last instant the packed date form holds, 9999-12-31 23:59:59.9999999 UTC; the first is
    // tick 0.
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

    static LocalTime FromUnixSeconds(double unixSeconds, int32_t offsetSeconds = 0);
    double ToUnixSeconds() const;
    // Seconds from `earlier` to this instant (negative when this one is earlier).
    double SecondsSince(const LocalTime& earlier) const;
    // This instant moved by `seconds`, held within the packed date's range.
    LocalTime AddSeconds(double seconds) const;
    // This instant moved by `seconds`; nullopt when that lies outside the packed date's range
    // (years 1 to 9999) or `seconds` is not finite.
    std::optional<LocalTime> TryAddSeconds(double seconds) const;

    // The packed 64-bit date form of the saved game: the low 62 bits hold the UTC ticks and the top
    // bit marks a local time, so the value is negative.
    int64_t ToPacked() const;
    // Reads a packed value back as a local time in the given offset; nullopt when the ticks lie
    // outside the representable calendar (years 1 to 9999).
    static std::optional<LocalTime> FromPacked(int64_t packed, int32_t offsetSeconds);

    // "YYYY-MM-DDTHH:MM:SS" in local time.
    std::string ToIsoLocal() const;
    // Parses "YYYY-MM-DDTHH:MM:SS" as a local time in the given offset.
    static std::optional<LocalTime> ParseIsoLocal(const std::string& text, int32_t offsetSeconds);
};

// The local wall clock as the platform gives it; game code never reads the system clock itself.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime Now() const = 0;
};

// The system's clock with the machine's time zone.
class SystemClock : public Clock {
  public:
    LocalTime Now() const override;
};

// A clock that stands still until moved: the headless back end and tests use it.
class ManualClock : public Clock {
  public:
    explicit ManualClock(LocalTime start = LocalTime::FromUnixSeconds(1'800'000'000.0))
        : now_(start) {}
    LocalTime Now() const override { return now_; }
    void Set(LocalTime t) { now_ = t; }
    void Advance(double seconds) { now_ = now_.AddSeconds(seconds); }

  private:
    LocalTime now_;
};

}  // namespace quillow
