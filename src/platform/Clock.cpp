/*
 * Converts instants between ticks, Unix seconds, a packed integer and ISO text, and reads the
 * system clock. Ticks stay in UTC throughout; the offset is carried along and shifts the value
 * only when local text is written or parsed, so differences between instants ignore it. Calendar
 * dates go through a count of days from 1970-01-01, with DaysFromCivil and CivilFromDays as
 * inverses of each other.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace quillow {

namespace {
constexpr uint64_t kLocalFlag = 0x8000000000000000ull;
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last in a
    // year that starts in March.
    y -= m <= 2;
    // An era is 400 years or 146097 days. Taking off 399 first makes the truncating division round
    // down for negative years, so -1 falls in era -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1: April 1 gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the
    // length of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01, where era 0 starts, to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. Day 1460, the first leap day of an era,
    // becomes 1459 and stays in year 3; undivided by this correction it would land in year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}
}  // namespace

LocalTime LocalTime::FromUnixSeconds(double unixSeconds, int32_t offsetSeconds) {
    LocalTime t;
    t.ticks = kUnixEpochTicks + static_cast<int64_t>(std::llround(unixSeconds * kTicksPerSecond));
    t.offsetSeconds = offsetSeconds;
    return t;
}

double LocalTime::ToUnixSeconds() const {
    return static_cast<double>(ticks - kUnixEpochTicks) / kTicksPerSecond;
}

double LocalTime::SecondsSince(const LocalTime& earlier) const {
    return static_cast<double>(ticks - earlier.ticks) / kTicksPerSecond;
}

LocalTime LocalTime::AddSeconds(double seconds) const {
    if (auto t = TryAddSeconds(seconds)) {
        return *t;
    }
    LocalTime t = *this;
    // Reached only when the move was refused: NaN leaves the instant as it is, and anything else,
    // infinities included, stops at the end of the range it was heading for.
    t.ticks = std::isnan(seconds) ? ticks : seconds < 0.0 ? 0 : kMaxTicks;
    return t;
}

std::optional<LocalTime> LocalTime::TryAddSeconds(double seconds) const {
    const double delta = seconds * kTicksPerSecond;
    // No move between two instants of the range is longer than the range, and a shorter one
    // cannot overflow the ticks.
    if (!std::isfinite(delta) || std::fabs(delta) > static_cast<double>(kMaxTicks)) {
        return std::nullopt;
    }
    LocalTime t = *this;
    t.ticks += static_cast<int64_t>(std::llround(delta));
    // A delta within the length of the range can still carry the instant past either end.
    if (t.ticks < 0 || t.ticks > kMaxTicks) {
        return std::nullopt;
    }
    return t;
}

int64_t LocalTime::ToPacked() const {
    const uint64_t bits = (static_cast<uint64_t>(ticks) & kTicksMask) | kLocalFlag;
    return static_cast<int64_t>(bits);
}

std::optional<LocalTime> LocalTime::FromPacked(int64_t packed, int32_t offsetSeconds) {
    // The mask drops the top two bits, so the ticks cannot be negative and only the upper limit
    // needs a test.
    const int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(packed) & kTicksMask);
    if (ticks > kMaxTicks) {
        return std::nullopt;
    }
    LocalTime t;
    t.ticks = ticks;
    t.offsetSeconds = offsetSeconds;
    return t;
}

std::string LocalTime::ToIsoLocal() const {
    const int64_t localTicks = ticks + static_cast<int64_t>(offsetSeconds) * kTicksPerSecond;
    int64_t secs = (localTicks - kUnixEpochTicks) / kTicksPerSecond;
    // Division truncates toward zero, so half a second before 1970 would give second 0; stepping
    // down gives -1, which prints as 23:59:59 of the day before.
    if ((localTicks - kUnixEpochTicks) % kTicksPerSecond < 0) {
        --secs;
    }
    int64_t days = secs / 86400;
    int64_t rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld",
                  static_cast<long long>(y), m, d, static_cast<long long>(rem / 3600),
                  static_cast<long long>(rem / 60 % 60), static_cast<long long>(rem % 60));
    return buf;
}

std::optional<LocalTime> LocalTime::ParseIsoLocal(const std::string& text, int32_t offsetSeconds) {
    int y, mo, d, h, mi, s;
    char tail;
    // The seventh conversion must fail: any character after the seconds makes the count 7, and the
    // text is rejected.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) !=
        6) {
        return std::nullopt;
    }
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 ||
        h < 0 || mi < 0 || s < 0) {
        return std::nullopt;
    }
    // A day past the end of its month runs on into the next: 2023-02-30 comes back as March 2, and
    // the differing day exposes it.
    const int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    int64_t ry;
    unsigned rm, rd;
    CivilFromDays(days, ry, rm, rd);
    if (rd != static_cast<unsigned>(d)) {
        return std::nullopt;  // e.g. February 30
    }
    const int64_t localSecs = days * 86400 + h * 3600 + mi * 60 + s;
    LocalTime t;
    // Local time minus the offset is UTC: 12:00 at an offset of 3600 is stored as 11:00.
    t.ticks = kUnixEpochTicks + (localSecs - offsetSeconds) * kTicksPerSecond;
    t.offsetSeconds = offsetSeconds;
    return t;
}

LocalTime SystemClock::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const int64_t micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    const std::time_t tt = system_clock::to_time_t(now);
    std::tm local{};
    // Needed only for the offset in force at this instant, daylight saving included; the ticks
    // come from the microseconds, ten to each.
    localtime_r(&tt, &local);
    LocalTime t;
    t.ticks = LocalTime::kUnixEpochTicks + micros * 10;
    t.offsetSeconds = static_cast<int32_t>(local.tm_gmtoff);
    return t;
}

}  // namespace quillow
