#include <gtest/gtest.h>

#include "platform/audio/SoundSynth.h"
#include "services/Sounds.h"

namespace quillow {
namespace {

// The desktop synthesises one clip per sound the game can ask for, under the same name.
TEST(SoundsTest, EverySoundHasASynthesisedClipOfTheSameNameInOrder) {
    const auto& clips = SoundSynth::ClipNames();
    ASSERT_EQ(clips.size(), kSoundsNames.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        EXPECT_EQ(clips[i], kSoundsNames[i]) << i;
    }
}

}  // namespace
}  // namespace quillow
