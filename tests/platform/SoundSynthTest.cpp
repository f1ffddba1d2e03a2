/*
 * Renders the clips and the music once for the whole suite, then judges the samples by numbers
 * instead of by ear. Measure gives time-domain figures such as peak and mean, which serve the
 * checks on level, clean ends and the loop seam. Print runs windowed frames through Fft to
 * describe where a clip's energy lies in time and pitch, so that clips can be compared pairwise.
 * The tests read sample counts at the default rate as 44100 per second.
 */
#include "platform/audio/SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>

namespace quillow {
namespace {

struct Stats {
    double peak = 0.0;
    double rms = 0.0;
    double mean = 0.0;
    double maxStep = 0.0;
};

// Needs at least one sample, since dividing by a size of zero would give NaN. Sums are kept in
// double so that rounding over long clips stays far below the 1e-4 limit on the mean.
Stats Measure(const std::vector<float>& s) {
    Stats st;
    double sum = 0.0;
    double squares = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        st.peak = std::max(st.peak, static_cast<double>(std::abs(s[i])));
        sum += s[i];
        squares += static_cast<double>(s[i]) * s[i];
        if (i > 0) {
            st.maxStep = std::max(st.maxStep, static_cast<double>(std::abs(s[i] - s[i - 1])));
        }
    }
    st.mean = sum / s.size();
    st.rms = std::sqrt(squares / s.size());
    return st;
}

// In-place radix-2 transform without scaling; the size must be a power of two, because both the
// reordering and the doubling of len rely on it.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Here j counts in bit-reversed order alongside i. With n = 8, i = 1, 2, 3 gives j = 4, 2, 6,
    // so elements 1 and 4 trade places, as do 3 and 6.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        // Swapping only when i is below j handles each pair once; otherwise the second visit would
        // undo the first.
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    // Each pass joins pairs of finished half-length transforms into transforms of length len, with
    // wk stepping through the powers of that length's root of unity.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi / len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

constexpr int kSegments = 4;
constexpr int kBands = 8;
using Fingerprint = std::array<double, kSegments * kBands>;

// Energy share per (quarter of the clip, octave band from 100 Hz up): how it sounds and how it
// moves, independent of its loudness.
Fingerprint Print(const std::vector<float>& s, int sampleRate) {
    constexpr size_t kFrame = 1024;
    Fingerprint print{};
    // Frames overlap by half because the Hann window fades their edges, so samples weakened in one
    // frame count more in its neighbour. The last frames run past the end and stay padded with
    // zeros.
    for (size_t start = 0; start < s.size(); start += kFrame / 2) {
        std::vector<std::complex<double>> frame(kFrame);
        for (size_t i = 0; i < kFrame && start + i < s.size(); ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFrame);
            frame[i] = s[start + i] * hann;
        }
        Fft(frame);
        // Clamped to the last sample so a short final frame still belongs to the clip. For 8820
        // samples and start 4096 the centre is 4608, and 4608 / 8820 * 4 = 2.09 gives segment 2.
        const double centre = std::min<double>(start + kFrame / 2, s.size() - 1);
        const int segment =
            std::min(kSegments - 1, static_cast<int>(centre / s.size() * kSegments));
        // Bin 0 is left out because its frequency is zero and has no logarithm. The upper half
        // only mirrors the lower for real input.
        for (size_t bin = 1; bin < kFrame / 2; ++bin) {
            const double hz = static_cast<double>(bin) * sampleRate / kFrame;
            // At 44100 Hz a bin is about 43 Hz wide, so bin 24 lies near 1034 Hz and log2(10.34) =
            // 3.37 gives band 3. Bin 1 falls below 100 Hz and is clamped into band 0.
            const int band =
                std::clamp(static_cast<int>(std::floor(std::log2(hz / 100.0))), 0, kBands - 1);
            print[segment * kBands + band] += std::norm(frame[bin]);
        }
    }
    double total = 0.0;
    for (double e : print) {
        total += e;
    }
    // Makes the entries sum to 1, which cancels loudness. A silent clip would divide by zero, and
    // its NaN distances would fail the comparison.
    for (double& e : print) {
        e /= total;
    }
    return print;
}

class SoundSynthTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite; the static members are shared, so tests should
    // leave them unchanged.
    static void SetUpTestSuite() {
        SoundSynth synth;
        for (std::string_view name : SoundSynth::ClipNames()) {
            clips_[std::string(name)] = synth.Render(name);
        }
        music_ = synth.RenderMusic();
    }

    static inline std::map<std::string, std::vector<float>> clips_;
    static inline std::vector<float> music_;
};

TEST_F(SoundSynthTest, EveryClipIsShortAudibleUnclippedAndSilentAtBothEnds) {
    for (const auto& [name, clip] : clips_) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(clip.empty());
        const double seconds = clip.size() / 44100.0;
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 1.2);
        const Stats st = Measure(clip);
        // Needed beside the peak check: std::max keeps its first argument when the second is NaN,
        // so Measure's peak would not show one.
        EXPECT_TRUE(
            std::all_of(clip.begin(), clip.end(), [](float v) { return std::isfinite(v); }));
        EXPECT_LE(st.peak, 0.9);
        EXPECT_GE(st.peak, 0.3);
        EXPECT_GE(st.rms, 0.03);
        EXPECT_LT(std::abs(st.mean), 1e-4);
        EXPECT_LT(std::abs(clip.front()), 1e-4);
        EXPECT_LT(std::abs(clip.back()), 1e-4);
        // The first half millisecond and the last millisecond ramp rather than jump.
        for (size_t i = 0; i < 22; ++i) {
            EXPECT_LT(std::abs(clip[i]), 0.1 * st.peak) << "sample " << i;
        }
        for (size_t i = 0; i < 44; ++i) {
            EXPECT_LT(std::abs(clip[clip.size() - 1 - i]), 0.1 * st.peak) << "sample -" << i;
        }
    }
}

TEST_F(SoundSynthTest, ClipsAreDistinctFromEachOther) {
    std::map<std::string, Fingerprint> prints;
    for (const auto& [name, clip] : clips_) {
        prints[name] = Print(clip, 44100);
    }
    for (auto a = prints.begin(); a != prints.end(); ++a) {
        for (auto b = std::next(a); b != prints.end(); ++b) {
            double distance = 0.0;
            for (size_t i = 0; i < a->second.size(); ++i) {
                distance += std::abs(a->second[i] - b->second[i]);
            }
            // 0 is identical, 2 is fully disjoint energy.
            EXPECT_GT(distance, 0.3) << a->first << " vs " << b->first;
        }
    }
}

TEST_F(SoundSynthTest, RenderingIsRepeatableAndUnknownNamesAreRejected) {
    SoundSynth synth;
    // Compares floats exactly, and between a fresh synth and one that rendered the whole list, so
    // neither randomness nor earlier renders may influence a clip.
    EXPECT_EQ(synth.Render("Collect"), clips_["Collect"]);
    EXPECT_THROW(synth.Render("collect"), std::invalid_argument);
    EXPECT_THROW(synth.Render(""), std::invalid_argument);
    EXPECT_THROW(SoundSynth(1000), std::invalid_argument);
}

TEST_F(SoundSynthTest, OtherSampleRatesKeepLengthAndLevel) {
    for (int rate : {22050, 48000}) {
        SoundSynth synth(rate);
        for (std::string_view name : SoundSynth::ClipNames()) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(rate));
            const std::vector<float> clip = synth.Render(name);
            const std::vector<float>& reference = clips_[std::string(name)];
            EXPECT_NEAR(clip.size() / static_cast<double>(rate), reference.size() / 44100.0, 1e-3);
            const Stats st = Measure(clip);
            const Stats ref = Measure(reference);
            EXPECT_LE(st.peak, 0.9);
            // The tolerance is relative and wide because a 22050 Hz render cannot hold anything
            // above 11025 Hz, so some energy may differ.
            EXPECT_NEAR(st.rms, ref.rms, 0.25 * ref.rms);
        }
    }
}

TEST_F(SoundSynthTest, MusicLoopsSeamlesslyAtAModestLevel) {
    const double seconds = music_.size() / 44100.0;
    EXPECT_GE(seconds, 16.0);
    EXPECT_LE(seconds, 30.0);
    const Stats st = Measure(music_);
    EXPECT_LE(st.peak, 0.6);
    EXPECT_LT(std::abs(st.mean), 1e-4);
    // Wrapping from the last sample to the first is no bigger a step than any inside the loop.
    EXPECT_LE(std::abs(music_.front() - music_.back()), st.maxStep);
    // An absolute limit as well, since a sharp attack inside the music could make maxStep large
    // enough to hide an audible click at the seam.
    EXPECT_LT(std::abs(music_.front() - music_.back()), 0.02);
    // And it keeps playing: no second of the loop falls silent.
    for (size_t start = 0; start + 44100 <= music_.size(); start += 44100) {
        // Only whole seconds are measured; a remainder shorter than 44100 samples at the end is
        // not.
        const std::vector<float> second(music_.begin() + start, music_.begin() + start + 44100);
        EXPECT_GT(Measure(second).rms, 0.03) << "second " << start / 44100;
    }
}

}  // namespace
}  // namespace quillow
