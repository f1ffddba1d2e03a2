#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/VideoPlayer.h"

namespace quillow {
namespace {

// The built-in player as any back end feeds it: input in canvas units, handed to it first.
class VideoPlayerInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AdEvents events;
        events.onRewardedVideoAdClosed = [this] { heard.push_back("Closed"); };
        events.onRewardedVideoAdRewarded = [this](const std::string&) {
            heard.push_back("Rewarded");
        };
        player.SetEvents(events);
    }
    void PumpAll() {
        for (int i = 0; i < 10; ++i) {
            player.Pump();
        }
    }
    const Vec2 close{VideoPlayer::kCloseX, VideoPlayer::kCloseY};
    VideoPlayer player{VideoPlayer::Settings{}, 7};
    std::vector<std::string> heard;
};

TEST_F(VideoPlayerInputTest, NothingShowingTakesNoInput) {
    EXPECT_FALSE(player.PointerDown(close));
    EXPECT_FALSE(player.PointerUp(close));
    EXPECT_FALSE(player.KeyDown(Key::Escape));
}

TEST_F(VideoPlayerInputTest, EveryEventIsSwallowedAndOnlyARelease) {
    player.ShowRewardedVideo();
    ASSERT_TRUE(player.showing());
    // A press and a drag on the close control, a release beside it and other keys do not close.
    EXPECT_TRUE(player.PointerDown(close));
    EXPECT_TRUE(player.PointerMove(close));
    EXPECT_TRUE(player.PointerUp({close.x - VideoPlayer::kCloseHalf - 5.0f, close.y}));
    EXPECT_TRUE(player.KeyDown('a'));
    EXPECT_TRUE(player.KeyUp('a'));
    EXPECT_TRUE(player.showing());
    // A release on the close control's edge closes it, before the end: no reward.
    EXPECT_TRUE(player.PointerUp({close.x + VideoPlayer::kCloseHalf, close.y}));
    EXPECT_FALSE(player.showing());
    PumpAll();
    EXPECT_EQ(heard, (std::vector<std::string>{"Closed"}));
}

TEST_F(VideoPlayerInputTest, EscapeClosesAWatchedVideoWithItsReward) {
    player.ShowRewardedVideo();
    player.Advance(VideoPlayer::Settings{}.clipSeconds + 0.1f);
    EXPECT_TRUE(player.ended());
    EXPECT_TRUE(player.KeyDown(Key::Escape));
    EXPECT_FALSE(player.showing());
    PumpAll();
    EXPECT_EQ(heard, (std::vector<std::string>{"Rewarded", "Closed"}));
}

// The host's call before a pause or a quit: the reward of a video that has just ended arrives at
// once, not frames later, and a video still playing has earned nothing to deliver.
TEST_F(VideoPlayerInputTest, PendingEventsAreDeliveredAtOnceWithoutFrames) {
    player.ShowRewardedVideo();
    player.Advance(VideoPlayer::Settings{}.clipSeconds - 1.0f);
    player.DeliverPending();
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(player.HasPendingEvents());

    player.Advance(1.1f);
    ASSERT_TRUE(player.ended());
    player.DeliverPending();
    EXPECT_EQ(heard, (std::vector<std::string>{"Rewarded"}));
    EXPECT_TRUE(player.showing()) << "the video stays up until the player closes it";
    PumpAll();
    EXPECT_EQ(heard, (std::vector<std::string>{"Rewarded"})) << "delivered once";
}

}  // namespace
}  // namespace quillow
