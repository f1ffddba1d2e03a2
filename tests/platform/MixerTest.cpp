/*
 * Checks a stereo mixer by adding clips of known sample values, playing them and comparing the
 * mixed frames. Constant clips show which voices sound and how loud, and counting clips show how
 * far a voice has got. Each mix call moves time on, so the order and length of the calls determine
 * every expected number. The last test mixes on a second thread while the first one plays.
 */
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace quillow {
namespace {

// At 1000 Hz the gain glide takes 5 frames and the music fade 50, which keeps the numbers small.
constexpr int kRate = 1000;
// Both lengths are in frames and hold only for this rate: 5 and 50 frames are 5 and 50
// milliseconds at 1000 Hz, so a new rate needs new values here.
constexpr int kRamp = 5;
constexpr int kMusicFade = 50;

std::vector<float> Constant(size_t length, float value) {
    return std::vector<float>(length, value);
}

// Sample i is i / 1000, so a mixed value tells which position a voice had reached.
std::vector<float> Counting(size_t length) {
    std::vector<float> v(length);
    for (size_t i = 0; i < length; ++i) {
        v[i] = static_cast<float>(i) / 1000.0f;
    }
    return v;
}

// Gives each test a fresh mixer at the low rate with four voices, few enough to fill the cap
// easily.
class MixerTest : public ::testing::Test {
  protected:
    // Left channel of the next `frames` frames, after checking right matches it.
    std::vector<float> Next(int frames) {
        // Output is interleaved, two samples a frame. The -7 filler lies outside the mixer's
        // output range, so a frame left unwritten fails the value checks.
        std::vector<float> out(2 * frames, -7.0f);
        mixer.Mix(out.data(), frames);
        std::vector<float> left(frames);
        for (int i = 0; i < frames; ++i) {
            EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "frame " << i;
            left[i] = out[2 * i];
        }
        return left;
    }
    // Advances by that many frames and returns only the final one, so the count must be at least
    // 1.
    float Last(int frames) { return Next(frames).back(); }

    Mixer mixer{kRate, 4};
};

TEST_F(MixerTest, OverlappingOneShotsSum) {
    const int a = mixer.AddClip("a", Constant(100, 0.2f));
    mixer.AddClip("b", Constant(30, 0.3f));
    ASSERT_TRUE(mixer.Play(a));
    // A new voice starts at full gain; the glide applies to later changes.
    EXPECT_FLOAT_EQ(Last(10), 0.2f);
    ASSERT_TRUE(mixer.Play("b"));
    const std::vector<float> both = Next(30);
    for (float v : both) {
        EXPECT_FLOAT_EQ(v, 0.5f);
    }
    // The 30 frames above used up "b" exactly, leaving only "a".
    EXPECT_FLOAT_EQ(Last(1), 0.2f);
    // The same clip again gets a voice of its own rather than restarting the first.
    ASSERT_TRUE(mixer.Play(a));
    EXPECT_FLOAT_EQ(Last(1), 0.4f);
    EXPECT_EQ(mixer.ActiveVoices(), 2);
}

TEST_F(MixerTest, FinishedVoiceIsFreedAndLeavesSilence) {
    mixer.AddClip("a", Constant(20, 0.25f));
    mixer.Play("a");
    // One of the 20 frames is left, so the voice still counts as active; the next mix plays it and
    // then falls silent.
    Next(19);
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    const std::vector<float> tail = Next(3);
    EXPECT_FLOAT_EQ(tail[0], 0.25f);
    EXPECT_FLOAT_EQ(tail[1], 0.0f);
    EXPECT_FLOAT_EQ(tail[2], 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST_F(MixerTest, VolumeAndMuteArePerSource) {
    mixer.AddClip("a", Constant(1000, 0.4f));
    mixer.SetSourceVolume(0, 0.5f);
    mixer.Play("a", 0.5f, 0);
    mixer.Play("a", 1.0f, 2);
    // Clip, play volume and source volume multiply: 0.4 * 0.5 * 0.5 = 0.1 from source 0, plus 0.4
    // from source 2.
    EXPECT_FLOAT_EQ(Last(1), 0.4f * 0.25f + 0.4f);

    mixer.SetSourceMute(2, true);
    const std::vector<float> gliding = Next(kRamp);
    // The gain slides from the old level, so the first frame is still above the final 0.1; an
    // instant cut would fail here.
    EXPECT_GT(gliding.front(), 0.1f);
    EXPECT_FLOAT_EQ(gliding.back(), 0.1f);
    EXPECT_TRUE(mixer.SourceMuted(2));
    EXPECT_FALSE(mixer.SourceMuted(0));

    mixer.SetSourceVolume(0, 0.0f);
    EXPECT_FLOAT_EQ(Last(kRamp), 0.0f);
    // Muted voices keep running, so the mute does not free the voice slots.
    EXPECT_EQ(mixer.ActiveVoices(), 2);

    mixer.SetSourceMute(2, false);
    // Source 0 is still at volume 0, so only source 2's 0.4 returns.
    EXPECT_FLOAT_EQ(Last(kRamp), 0.4f);
}

TEST_F(MixerTest, MutedVoiceKeepsItsPlace) {
    mixer.AddClip("count", Counting(500));
    mixer.Play("count");
    Next(100);
    mixer.SetSourceMute(0, true);
    Next(100);
    mixer.SetSourceMute(0, false);
    const std::vector<float> back = Next(kRamp);
    // 100 frames heard and 100 muted put the voice at 200; the fifth frame of the glide is
    // position 204, so 0.204.
    EXPECT_FLOAT_EQ(back.back(), (200 + kRamp - 1) / 1000.0f);
}

TEST_F(MixerTest, VolumesAreClampedAndUnknownClipsIgnored) {
    mixer.AddClip("a", Constant(100, 0.3f));
    mixer.AddClip("empty", {});
    mixer.SetSourceVolume(0, 7.0f);
    EXPECT_FLOAT_EQ(mixer.SourceVolume(0), 1.0f);
    // NaN and -1 count as silence and 3 is cut to 1, so the sum is a single 0.3. The silent voices
    // still take slots, which gives three active ones.
    mixer.Play("a", std::nanf(""));
    mixer.Play("a", -1.0f);
    mixer.Play("a", 3.0f);
    EXPECT_FLOAT_EQ(Last(1), 0.3f);
    EXPECT_FALSE(mixer.Play("missing"));
    EXPECT_FALSE(mixer.Play(99));
    EXPECT_FALSE(mixer.Play("empty"));
    EXPECT_EQ(mixer.ActiveVoices(), 3);
}

TEST_F(MixerTest, VoiceCapDropsTheOldest) {
    // Each value is twice the one before, so the sum shows exactly which voices survived.
    const float values[] = {0.001f, 0.002f, 0.004f, 0.008f, 0.016f, 0.032f};
    const char* names[] = {"v0", "v1", "v2", "v3", "v4", "v5"};
    for (int i = 0; i < 6; ++i) {
        const int id = mixer.AddClip(names[i], Constant(100, values[i]));
        mixer.Play(id);
    }
    EXPECT_EQ(mixer.ActiveVoices(), 4);
    // Six plays against a cap of four push out v0 and v1, leaving 0.060.
    EXPECT_FLOAT_EQ(Last(1), 0.004f + 0.008f + 0.016f + 0.032f);
}

TEST_F(MixerTest, PausedSourceHoldsItsPlaceWhileOthersPlay) {
    mixer.AddClip("count", Counting(500));
    mixer.AddClip("flat", Constant(500, 0.1f));
    mixer.Play("count", 1.0f, 0);
    mixer.Play("flat", 1.0f, 1);
    Next(100);
    mixer.PauseSource(0);
    EXPECT_TRUE(mixer.SourcePaused(0));
    Next(kRamp);
    const std::vector<float> held = Next(50);
    for (float v : held) {
        EXPECT_FLOAT_EQ(v, 0.1f);
    }
    mixer.ResumeSource(0);
    // The count picks up where the fade-out left it (it ran on for the glide's audible frames),
    // not 50 frames later.
    const float resumed = Last(kRamp);
    // The fade-out has four audible frames, taking the count from 100 to 104; the fifth frame of
    // the fade-in then reads 108, giving 0.108 plus the flat 0.1.
    EXPECT_FLOAT_EQ(resumed, 0.1f + (100 + 2 * (kRamp - 1)) / 1000.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 2);
}

TEST_F(MixerTest, StopSourceEndsOnlyItsVoices) {
    mixer.AddClip("a", Constant(100, 0.2f));
    mixer.Play("a", 1.0f, 0);
    mixer.Play("a", 1.0f, 0);
    mixer.Play("a", 1.0f, 1);
    mixer.StopSource(0);
    // Stopping frees the voices at once, before any mixing, unlike muting or pausing.
    EXPECT_EQ(mixer.ActiveVoices(), 1);
    EXPECT_FLOAT_EQ(Last(1), 0.2f);
}

TEST_F(MixerTest, MusicLoopsFadesAndStaysOutOfTheVoiceCap) {
    mixer.AddClip("tune", Counting(80));
    mixer.AddClip("a", Constant(1000, 0.001f));
    ASSERT_TRUE(mixer.PlayMusic("tune", 1.0f, 1));
    // Four voices fill the cap; the music must neither use a slot nor be pushed out.
    for (int i = 0; i < 4; ++i) {
        mixer.Play("a");
    }
    EXPECT_EQ(mixer.ActiveVoices(), 4);
    EXPECT_TRUE(mixer.IsMusicPlaying());
    const std::vector<float> first = Next(200);
    // Fading in: frame 40 is at fade 41/50; after the fade it is the plain loop.
    EXPECT_NEAR(first[40], 0.004f + 0.040f * 41 / kMusicFade, 1e-6);
    // The tune loops every 80 frames, so frame 90 is position 10, and frame 165, after two full
    // rounds, is position 5.
    EXPECT_NEAR(first[90], 0.004f + 0.010f, 1e-6);
    EXPECT_NEAR(first[165], 0.004f + 0.005f, 1e-6);

    // Only the music is on source 1, so the four voices carry on at 0.004 in total.
    mixer.PauseSource(1);
    Next(kRamp);
    EXPECT_FLOAT_EQ(Last(20), 0.004f);
    mixer.ResumeSource(1);

    mixer.StopMusic();
    // The music keeps playing until its fade ends, so the wait covers the fade and the glide from
    // the resume just before it.
    Next(kMusicFade + kRamp);
    EXPECT_FALSE(mixer.IsMusicPlaying());
    EXPECT_FLOAT_EQ(Last(1), 0.004f);
}

TEST_F(MixerTest, LimiterBendsOnlyLoudSamples) {
    struct Case {
        float in;
        float lo;
        float hi;
    };
    const float top = Mixer::kLimiterCeiling;
    // Each row gives an input and the range allowed for the output: unchanged up to 0.8, slightly
    // bent at 0.9 and close under the ceiling for large values, with the same shape for negative
    // ones.
    const Case cases[] = {{0.0f, 0.0f, 0.0f},        {0.5f, 0.5f, 0.5f},
                          {-0.8f, -0.8f, -0.8f},     {0.9f, 0.87f, 0.9f},
                          {2.0f, top - 0.01f, top},  {-3.6f, -top, 0.01f - top},
                          {100.0f, top - 0.01f, top}};
    for (const Case& c : cases) {
        const float out = Mixer::Limit(c.in);
        EXPECT_GE(out, c.lo) << c.in;
        EXPECT_LE(out, c.hi) << c.in;
    }
    float previous = 0.0f;
    // The sweep checks that a louder input never comes out quieter, which a badly joined curve
    // would break.
    for (float x = 0.0f; x < 5.0f; x += 0.01f) {
        const float out = Mixer::Limit(x);
        EXPECT_GE(out, previous) << x;
        EXPECT_LE(out, top) << x;
        previous = out;
    }

    mixer.AddClip("loud", Constant(10, 0.9f));
    for (int i = 0; i < 4; ++i) {
        mixer.Play("loud");
    }
    // Four voices at 0.9 add up to 3.6, which the limiter must bring below 1.
    const float mixed = Last(1);
    EXPECT_GT(mixed, 0.95f);
    EXPECT_LT(mixed, 1.0f);
}

TEST_F(MixerTest, PlayFromAnotherThreadWhileMixing) {
    Mixer shared(44100, 32);
    const int id = shared.AddClip("a", Constant(300, 0.01f));
    std::atomic<bool> done{false};
    // Both flags are atomic because the two threads use them at the same time.
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> out(2 * 256);
        while (!done.load()) {
            shared.Mix(out.data(), 256);
            for (float v : out) {
                if (!std::isfinite(v) || std::abs(v) >= 1.0f) {
                    finite = false;
                }
            }
        }
    });
    // The plays come without waiting for the audio thread, so voices start, end and get replaced
    // during mixing while the cap must hold.
    for (int i = 0; i < 20000; ++i) {
        shared.Play(id, 1.0f, i % 3);
        if (i % 100 == 0) {
            shared.SetSourceVolume(i % 3, (i % 7) / 7.0f);
        }
        EXPECT_LE(shared.ActiveVoices(), 32);
    }
    // The flag must be set before the join, since the audio loop ends only when it sees it.
    done = true;
    audio.join();
    EXPECT_TRUE(finite.load());
}

}  // namespace
}  // namespace quillow
