#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "ads/AdsManager.h"
#include "boosters/FrenzyEffect.h"
#include "core/GameManager.h"
#include "core/Lvl.h"
#include "core/NumberSystem.h"
#include "desktop/DesktopTestSupport.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "panels/UIGetBonusCoins.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/desktop/DesktopGame.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/SceneRenderer.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

namespace quillow {
namespace {

using testing::AssetsDir;
using testing::TempDir;

constexpr float kFrame = 1.0f / 60.0f;

class VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetGameStatics(); }
    void TearDown() override {
        host.reset();
        ResetGameStatics();
        ::unsetenv("QUILLOW_VIDEO_FAIL_SHARE");
    }

    // The game's world 0 in a window, with the level-up panel open on a bonus of 500.
    void OpenGame() {
        DesktopGameOptions options;
        options.dataDir = data.path();
        options.assetsDir = AssetsDir();
        options.seed = 5;
        host = std::make_unique<DesktopHost>(options);
        auto error = host->Open();
        ASSERT_FALSE(error.has_value()) << *error;
        RegisterWorldScenes(host->engine(), AssetsDir());
        host->engine().LoadScene("Factory0");
        host->Step(kFrame);
        Lvl::In->SetLvl(1);
        auto& bonus = *scene().Find("PanelBonusLvlUp")->GetComponent<UIGetBonusCoins>();
        // The paid amount tells which way the video ended: 1500 is three times the free 500.
        bonus.FreeCoins = 500.0;
        bonus.AdsCoins = 1500.0;
        // The collect controls appear once the panel's star show has played.
        Play(2.5f);
    }
    Scene& scene() { return *host->engine().scene(); }
    // A click at a point of the canvas, through SDL's queue and the window's letterbox.
    void Click(Vec2 canvas) {
        const Vec2 p = host->WindowLetterbox().CanvasToOutput(canvas);
        // Press and release are both queued before the single pump and step below, so the game
        // gets the whole click within one frame.
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(host->window());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = static_cast<Sint32>(p.x);
            e.button.y = static_cast<Sint32>(p.y);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        ASSERT_TRUE(host->PumpEvents());
        host->Step(kFrame);
    }
    // Steps whole frames until the time is reached, about 60 for one second, emptying SDL's queue
    // before each. It returns void because the ASSERT macros leave the function with a plain
    // return.
    void Play(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) {
            ASSERT_TRUE(host->PumpEvents());
            host->Step(kFrame);
        }
    }
    Vec2 VideoControl() {
        return scene().Find("PanelBonusLvlUp")->FindDescendant("buttonAdsCollect")->position();
    }
    MoveToCoinsTopPanel& rewardPanel() { return *GameManager::In->rewardPanel; }
    bool RewardPanelOpen() {
        return rewardPanel().buttonClosePanelReward->gameObject->activeSelf();
    }

    // Declared before host, so that the folder is destroyed after the host that keeps its data
    // there.
    TempDir data;
    std::unique_ptr<DesktopHost> host;
};

// One way to leave the video: close it after `watch` seconds, then expect `paid` coins and the
// ending text `ending`. The name becomes the last part of the test's name.
struct WatchCase {
    const char* name;
    float watch;
    double paid;
    const char* ending;
};

class VideoWatchTest : public VideoPlayerTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(VideoWatchTest, WatchingToTheEndPaysThreeTimesAndClosingEarlierOnlyTheFreeBonus) {
    const WatchCase& c = GetParam();
    OpenGame();
    Click(VideoControl());
    DesktopVideoPlayer& videos = host->videos();
    ASSERT_TRUE(videos.showing());
    // The video covers the game: a click on the free control under it does nothing.
    Click(scene().Find("PanelBonusLvlUp")->FindDescendant("buttonFreeCollect")->position());
    EXPECT_TRUE(scene().Find("PanelBonusLvlUp")->activeSelf());
    EXPECT_FALSE(RewardPanelOpen());
    Play(c.watch);
    // The clip counts as ended from 5 seconds on. The 5.3 case passes that with 0.3 to spare for
    // frame rounding, and the 2.0 case stays far below it.
    EXPECT_EQ(videos.ended(), c.watch >= 5.0f);

    // Both cases leave by the same close control, so only the time watched decides between 1500
    // and 500.
    Click({DesktopVideoPlayer::kCloseX, DesktopVideoPlayer::kCloseY});
    EXPECT_FALSE(videos.showing());
    Play(1.0f);
    EXPECT_TRUE(RewardPanelOpen());
    EXPECT_EQ(rewardPanel().rewardCoins, c.paid);
    EXPECT_FALSE(scene().Find("PanelBonusLvlUp")->activeSelf());
    // A single request shows that neither the click on the covered control nor the closing click
    // asked for another video. The check also guards the index below.
    ASSERT_EQ(AdsManager::requests.size(), 1u);
    EXPECT_STREQ(AdsManager::EndingName(AdsManager::requests[0].ending), c.ending);
}

INSTANTIATE_TEST_SUITE_P(WatchOrClose, VideoWatchTest,
                         ::testing::Values(WatchCase{"ToTheEnd", 5.3f, 1500.0, "watched"},
                                           WatchCase{"ClosedAfterTwoSeconds", 2.0f, 500.0,
                                                     "closed"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LeaveCase {
    const char* name;
    // Frames played after the one in which the clip ended: at 0 the reward has not reached the
    // game yet, at 30 it waits behind the video on the reward panel.
    int framesAfterTheEnd;
    Uint32 event;  // SDL_QUIT (the window closed) or SDL_WINDOWEVENT (minimized)
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class VideoLeaveTest : public VideoPlayerTest, public ::testing::WithParamInterface<LeaveCase> {};

// The window closed or minimized while the video says "Reward earned!", before its close control
// is pressed: the video amount is paid and stored all the same, and the next start has it.
TEST_P(VideoLeaveTest, AnEarnedRewardIsPaidWhenTheWindowGoesBeforeTheVideoIsClosed) {
    const LeaveCase& c = GetParam();
    OpenGame();
    Click(VideoControl());
    DesktopVideoPlayer& videos = host->videos();
    ASSERT_TRUE(videos.showing());
    while (!videos.ended() && videos.elapsed() < 10.0f) {
        ASSERT_TRUE(host->PumpEvents());
        host->Step(kFrame);
    }
    ASSERT_TRUE(videos.ended());
    for (int i = 0; i < c.framesAfterTheEnd; ++i) {
        ASSERT_TRUE(host->PumpEvents());
        host->Step(kFrame);
    }
    // The workers' picking goes on under the video.
    const double before = GameManager::In->coins;
    const std::string paid = NumberSystem::StoredFormat(before + 1500.0);

    SDL_Event e{};
    e.type = c.event;
    if (c.event == SDL_WINDOWEVENT) {
        e.window.windowID = SDL_GetWindowID(host->window());
        e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    const bool playing = host->PumpEvents();
    EXPECT_EQ(playing, c.event != SDL_QUIT);
    EXPECT_EQ(GameManager::In->coins, before + 1500.0);
    EXPECT_EQ(host->platform().prefs->GetString("0Coins"), paid);
    EXPECT_FALSE(host->platform().prefs->Dirty());
    ASSERT_EQ(AdsManager::requests.size(), 1u);
    EXPECT_EQ(AdsManager::requests[0].ending, AdsManager::Ending::Watched);

    // The save as the next start of the game on this folder reads it.
    host.reset();
    ResetGameStatics();
    DesktopGameOptions options;
    options.dataDir = data.path();
    options.assetsDir = AssetsDir();
    host = std::make_unique<DesktopHost>(options);
    auto error = host->Open();
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_EQ(host->platform().prefs->GetString("0Coins"), paid);
}

INSTANTIATE_TEST_SUITE_P(ClosedOrMinimized, VideoLeaveTest,
                         ::testing::Values(LeaveCase{"ClosedAsTheClipEnds", 0, SDL_QUIT},
                                           LeaveCase{"ClosedHalfASecondLater", 30, SDL_QUIT},
                                           LeaveCase{"MinimizedAsTheClipEnds", 0, SDL_WINDOWEVENT},
                                           LeaveCase{"MinimizedHalfASecondLater", 30,
                                                     SDL_WINDOWEVENT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoPlayerTest, TheVideoCoversTheWholeScreenWithItsOwnLabelledClip) {
    OpenGame();
    Click(VideoControl());
    Play(1.0f);
    // The tolerance leaves room for the frame stepped inside Click and for rounding in Play's
    // loop: two extra frames add only 0.033.
    EXPECT_NEAR(host->videos().elapsed(), 1.0f, 0.05f);
    // Drawn into a picture of its own, as the window's renderer would draw it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        // The inner scope ends the drawer before the renderer it was given is destroyed.
        SceneRenderer drawer(renderer, AssetsDir());
        ASSERT_TRUE(host->videos().Draw(drawer, Letterbox::Fit(540.0f, 960.0f)));
        // SDL may hold drawing commands back in a batch; the flush carries them out on the
        // surface.
        SDL_RenderFlush(renderer);
    }
    // The renderer draws into the surface, so it goes first; the surface must live on until the
    // PNG is saved.
    SDL_DestroyRenderer(renderer);
    const std::filesystem::path out = data.path() / "video.png";
    ASSERT_EQ(IMG_SavePNG(surface, out.c_str()), 0);
    SDL_FreeSurface(surface);
    testing::Picture picture(out);
    ASSERT_TRUE(picture.ok());
    // The dark label strip across the top, where the game has its white top bar.
    const SDL_Color band = picture.At(270, 40);
    // A sum under 240 means less than 80 per channel on average, while a white bar would give 765.
    EXPECT_LT(band.r + band.g + band.b, 240)
        << int(band.r) << " " << int(band.g) << " " << int(band.b);
    EXPECT_GT(band.b, band.r);
    // The close control's red at the top right.
    const Vec2 close =
        Letterbox::Fit(540.0f, 960.0f)
            .CanvasToOutput({DesktopVideoPlayer::kCloseX, DesktopVideoPlayer::kCloseY});
    // Reads 18 pixels to the left of the control's centre, not the centre itself.
    const SDL_Color red = picture.At(static_cast<int>(close.x) - 18, static_cast<int>(close.y));
    EXPECT_GT(red.r, 180);
    EXPECT_LT(red.g, 120);
}

// With a share of 1 the click brings up no video, so there is nothing to watch or close: the
// request ends as Failed and a short wait is enough for the free 500 to arrive.
TEST_F(VideoPlayerTest, WithEveryRequestFailingTheFreeBonusIsPaidAndNothingCoversTheGame) {
    ::setenv("QUILLOW_VIDEO_FAIL_SHARE", "1", 1);
    OpenGame();
    Click(VideoControl());
    EXPECT_FALSE(host->videos().showing());
    Play(0.2f);
    EXPECT_TRUE(RewardPanelOpen());
    EXPECT_EQ(rewardPanel().rewardCoins, 500.0);
    EXPECT_EQ(AdsManager::requests.at(0).ending, AdsManager::Ending::Failed);
}

TEST_F(VideoPlayerTest, ABadFailureShareIsAClearErrorAtStart) {
    ::setenv("QUILLOW_VIDEO_FAIL_SHARE", "lots", 1);
    DesktopGameOptions options;
    options.dataDir = data.path();
    options.assetsDir = AssetsDir();
    // Built directly and not through OpenGame, which asserts that opening succeeds. Here Open must
    // return a message that names the variable.
    DesktopHost bad(options);
    const auto error = bad.Open();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("QUILLOW_VIDEO_FAIL_SHARE"), std::string::npos) << *error;
}

TEST_F(VideoPlayerTest, TheFrenzyGlowsAlongTheEdgesWhileTheCameraEffectsAreOn) {
    OpenGame();
    scene().Find("PanelBonusLvlUp")->SetActive(false);
    host->Step(kFrame);
    // Draws the scene as it stands. No frame is stepped between the three shots, so the effect
    // being on or off is the only thing the test changes.
    auto shoot = [&](const char* name) {
        const std::filesystem::path out = data.path() / name;
        std::string error;
        // EXPECT and not ASSERT, because the lambda returns a path and a fatal check needs a void
        // function.
        EXPECT_TRUE(RenderSceneToPng(host->engine(), AssetsDir(), 540, 960, out, &error)) << error;
        return out;
    };
    const auto plain = shoot("plain.png");
    FrenzyEffect::Instance->Enable();
    const auto frenzy = shoot("frenzy.png");
    FrenzyEffect::Instance->Disable();
    const auto after = shoot("after.png");
    testing::Picture a(plain), b(frenzy), c(after);
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    // A pixel of grass on the left edge, halfway down, turns gold during the frenzy only.
    const SDL_Color before = a.At(3, 480), during = b.At(3, 480), back = c.At(3, 480);
    // Gold over green means clearly more red and less blue.
    EXPECT_GT(during.r, before.r + 50);
    EXPECT_LT(during.b, before.b);
    // A tolerance of 2 instead of the default 24: switching the effect off must bring back nearly
    // the same pixel.
    EXPECT_TRUE(testing::Near(back, before.r, before.g, before.b, 2));
}

}  // namespace
}  // namespace quillow
