/*
 * Compares the fallback number conversions with std::to_chars and std::from_chars, in both
 * directions. Writing is tried on a shared set of fixed and pseudo-random doubles, with a small
 * helper turning either converter's output into a string. Reading is tried on a list of
 * well-formed and malformed texts, comparing error, stopping point and value. A last round trip
 * uses the fallbacks alone and demands the same bits back.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/FloatChars.h"

// The fallbacks stand in for the standard conversions where a standard library lacks them (the
// browser build's); here they are held to this library's standard ones, text for text.

namespace quillow {
namespace {

// Mixes hand-picked edge values with pseudo-random ones: both zeros, powers of ten around the
// switch between notations, the limits of the type, subnormals and infinities. NaN is left out,
// since the round trip compares bits and a NaN's payload does not survive as text.
std::vector<double> SampleDoubles() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  2.5e6,
                                  1350.0,
                                  1e15,
                                  1e16,
                                  1e22,
                                  1e23,
                                  123456.0,
                                  1200.0,
                                  1e-4,
                                  1.5e-5,
                                  9.999999999999999e22,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  5e-324,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    // The fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 3000; ++i) {
        // Taking 64 random bits as a double spreads the samples over the whole exponent range,
        // which a uniform distribution would hardly do. Patterns that are infinite or NaN are
        // skipped.
        uint64_t bits = random();
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
        // These are everyday amounts with two decimals, from 0 to 999999.99, where short decimal
        // forms matter.
        values.push_back(static_cast<double>(random() % 100000000) / 100.0);
    }
    return values;
}

// Runs one conversion into a local buffer and returns what it wrote. The converters add no
// terminating null, so the returned end pointer alone marks the length.
template <typename Convert>
std::string Text(Convert convert) {
    char buffer[512];
    const auto result = convert(buffer, buffer + sizeof buffer);
    EXPECT_EQ(result.ec, std::errc());
    return std::string(buffer, result.ptr);
}

TEST(FloatCharsTest, ShortestFormsMatchTheStandardLibrary) {
    for (const double value : SampleDoubles()) {
        SCOPED_TRACE(value);
        // Without a format the shorter of fixed and scientific wins, and fixed wins a tie: 1200.0
        // gives "1200", but 1e-4 gives "1e-04" because "0.0001" is one character longer.
        EXPECT_EQ(Text([&](char* f, char* l) { return float_chars::ToCharsFallback(f, l, value); }),
                  Text([&](char* f, char* l) { return std::to_chars(f, l, value); }));
        EXPECT_EQ(Text([&](char* f, char* l) {
                      return float_chars::ToCharsFallback(f, l, value,
                                                          std::chars_format::scientific);
                  }),
                  Text([&](char* f, char* l) {
                      return std::to_chars(f, l, value, std::chars_format::scientific);
                  }));
        // A float needs its own shortest digits: 0.1f is "0.1", while the same value widened to
        // double would need "0.10000000149011612".
        const float single = static_cast<float>(value);
        EXPECT_EQ(
            Text([&](char* f, char* l) { return float_chars::ToCharsFallback(f, l, single); }),
            Text([&](char* f, char* l) { return std::to_chars(f, l, single); }));
    }
}

TEST(FloatCharsTest, FixedPrecisionScientificMatchesTheStandardLibrary) {
    for (const double value : SampleDoubles()) {
        // Precision 0 drops the decimal point and exposes ties: 2.5e6 lies exactly halfway and
        // rounds to even, "2e+06". Precision 20 goes beyond the 17 digits that identify a double,
        // so the exact binary value shows: 0.1 becomes "1.00000000000000005551e-01".
        for (const int precision : {0, 3, 14, 20}) {
            SCOPED_TRACE(std::to_string(value) + " at " + std::to_string(precision));
            EXPECT_EQ(Text([&](char* f, char* l) {
                          return float_chars::ToCharsFallback(
                              f, l, value, std::chars_format::scientific, precision);
                      }),
                      Text([&](char* f, char* l) {
                          return std::to_chars(f, l, value, std::chars_format::scientific,
                                               precision);
                      }));
        }
    }
}

TEST(FloatCharsTest, AShortBufferIsReportedAsTooSmall) {
    char buffer[4];
    // The shortest text, "0.3333333333333333", takes 18 characters and the buffer holds 4. On this
    // error the end pointer is the end of the buffer, not the place where writing stopped.
    const auto result = float_chars::ToCharsFallback(buffer, buffer + sizeof buffer, 1.0 / 3.0);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    EXPECT_EQ(result.ptr, buffer + sizeof buffer);
}

TEST(FloatCharsTest, ReadingAgreesWithTheStandardLibraryOnEveryText) {
    // The list covers signs, bare points, unfinished exponents, hex prefixes, special names,
    // trailing text and range limits. "1.79769313486232E+308" looks like the largest double but
    // lies above it by enough to overflow.
    const std::vector<std::string> texts = {"0",
                                            "-0",
                                            "1",
                                            "+1",
                                            " 1",
                                            "1e5",
                                            "1E+5",
                                            "1e",
                                            "1e+",
                                            ".5",
                                            "5.",
                                            ".",
                                            "-",
                                            "",
                                            "0x10",
                                            "0x",
                                            "inf",
                                            "-Infinity",
                                            "infx",
                                            "nan",
                                            "nan(123)",
                                            "nan(",
                                            "1e400",
                                            "-1e400",
                                            "1e-400",
                                            "4.9e-324",
                                            "5e-324",
                                            "2.5e-320",
                                            "1.79769313486232E+308",
                                            "12abc",
                                            "1.2.3",
                                            "007",
                                            "1_000",
                                            "--1",
                                            "e5",
                                            "1e5.5",
                                            "0.1000000000000000055511151231257827"};
    for (const std::string& text : texts) {
        SCOPED_TRACE("\"" + text + "\"");
        const char* first = text.data();
        const char* last = first + text.size();
        // The format decides how much is consumed. For "1e5", general takes all three characters,
        // fixed stops after "1", and scientific also takes all three; plain "1" fails under
        // scientific because the exponent is required.
        for (const auto format : {std::chars_format::general, std::chars_format::fixed,
                                  std::chars_format::scientific}) {
            // Both start from the same unlikely value, so a failed read that touches only one of
            // the two outputs shows up as a difference.
            double ours = -7.0, standard = -7.0;
            const auto a = float_chars::FromCharsFallback(first, last, ours, format);
            const auto b = std::from_chars(first, last, standard, format);
            EXPECT_EQ(a.ec, b.ec);
            EXPECT_EQ(a.ptr - first, b.ptr - first);
            // NaN compares unequal to itself, so it needs a check of its own.
            if (!std::isnan(standard)) {
                EXPECT_EQ(ours, standard);
            } else {
                EXPECT_TRUE(std::isnan(ours));
            }
        }
    }
}

TEST(FloatCharsTest, EveryShortestTextReadsBackAsTheSameDouble) {
    for (const double value : SampleDoubles()) {
        // The longest shortest form of a double, such as "-2.2250738585072014e-308", has 24
        // characters, so 64 leaves ample room.
        char buffer[64];
        const auto written = float_chars::ToCharsFallback(buffer, buffer + sizeof buffer, value);
        double back = 0.0;
        // Reading must end at the written end pointer, as the rest of the buffer is uninitialised.
        const auto read = float_chars::FromCharsFallback(buffer, written.ptr, back);
        ASSERT_EQ(read.ec, std::errc()) << std::string(buffer, written.ptr);
        EXPECT_EQ(read.ptr, written.ptr);
        // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << std::string(buffer, written.ptr);
    }
}

}  // namespace
}  // namespace quillow
