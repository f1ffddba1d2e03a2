/*
 * Checks how sound requests behave before the clips exist: a loop is remembered and started by a
 * later update, a one-shot is lost, and stopping the source cancels a waiting loop.
 */
#include "platform/audio/MixerOutput.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillow {
namespace {

TEST(MixerOutputTest, ALoopAskedForBeforeItsClipStartsWhenTheClipsAreInUnlessItWasStopped) {
    MixerOutput audio(8000);
    audio.PlayLoop(1, MixerOutput::kMusicClip, 0.3f);
    audio.PlayOneShot(0, "Collect", 1.0f);  // dropped: not synthesised yet
    audio.Update();
    EXPECT_FALSE(audio.mixer().IsMusicPlaying());
    audio.mixer().AddClip("Collect", std::vector<float>(100, 0.5f));
    audio.mixer().AddClip(MixerOutput::kMusicClip, std::vector<float>(800, 0.1f));
    audio.Update();
    EXPECT_FALSE(audio.mixer().IsMusicPlaying()) << "waits until every clip is in";
    // Having the music clip is not enough; the loop needs this signal and then an update.
    audio.SetReady();
    audio.Update();
    EXPECT_TRUE(audio.mixer().IsMusicPlaying());
    // The early one-shot is not replayed, although its clip is now in.
    EXPECT_EQ(audio.mixer().ActiveVoices(), 0);

    MixerOutput stopped(8000);
    stopped.PlayLoop(2, MixerOutput::kMusicClip, 1.0f);
    // This withdraws the waiting request, so nothing starts once the clips are ready.
    stopped.StopSource(2);
    stopped.mixer().AddClip(MixerOutput::kMusicClip, std::vector<float>(800, 0.1f));
    stopped.SetReady();
    stopped.Update();
    EXPECT_FALSE(stopped.mixer().IsMusicPlaying());
}

}  // namespace
}  // namespace quillow
