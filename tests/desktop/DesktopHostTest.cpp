/*
 * Drives a real DesktopHost through SDL events and checks what reaches the game, the data folder
 * and the screen. A typical test opens a host on the fixture's temporary folder, loads a scene,
 * pushes events into SDL's queue, lets PumpEvents take them in and then calls Step, because the
 * game sees input only in a frame. Small components report back through static fields, which the
 * fixture or the test must set before the first frame. Other tests let Run keep its own time, or
 * close the host and read its files to see what was saved.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameBinding.h"
#include "core/GameManager.h"
#include "desktop/DesktopTestSupport.h"
#include "farm/Plant.h"
#include "platform/Scene.h"
#include "platform/SqlitePrefStore.h"
#include "platform/Ui.h"
#include "platform/desktop/DemoFarm.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/headless/FakeServices.h"

namespace quillow {
namespace {

using testing::AssetsDir;
using testing::TempDir;

// Reads a whole file as it stands. A missing file gives an empty string, which the JSON parser
// then rejects with an exception, so a reminder file that was not written fails its test.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses the steady clock, so a change of the system time cannot bend a measured rate.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Records what the application and the keyboard told the game.
struct Probe : Behaviour<Probe> {
    // Points at the fixture's vector between SetUp and TearDown. The component is made inside a
    // scene callback, which has no simple way to hand it the vector, and it uses the pointer
    // unchecked, so no Probe may run outside a test.
    static inline std::vector<std::string>* log = nullptr;
    // Outlives a single test, so a test that reads it sets it to zero first.
    static inline float longestFrame = 0.0f;
    int frames = 0;
    // Frames are counted from 1 before they are compared, so -1 here and in stallAt never matches
    // and switches the feature off.
    int quitAfter = -1;
    int stallAt = -1;
    // Asks to quit this long after the first frame, on the wall clock.
    double quitAfterSeconds = -1.0;
    // Taken in the first Update, so the time spent opening the window does not count towards
    // quitAfterSeconds or the measured rate.
    std::chrono::steady_clock::time_point firstFrame;
    void Update() override {
        if (frames == 0) {
            firstFrame = std::chrono::steady_clock::now();
        }
        ++frames;
        // This is the frame time as the game is told it, after any cap by the host, and not the
        // time that really passed.
        longestFrame = std::max(longestFrame, Time().unscaledDeltaTime);
        for (int key :
             {static_cast<int>('a'), static_cast<int>('b'), Key::Escape, Key::F1, Key::Return}) {
            if (input().GetKeyDown(key)) {
                log->push_back("key " + std::to_string(key));
            }
        }
        if (frames == stallAt) {
            // The sleep lengthens the frame in progress, so it shows up in the time reported to
            // the following Update.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        if (frames == quitAfter ||
            (quitAfterSeconds > 0.0 && SecondsSince(firstFrame) >= quitAfterSeconds)) {
            // Only raises a request. The frame finishes as usual, and the host ends its loop when
            // it sees the flag.
            platform().quitRequested = true;
        }
    }
    void OnApplicationPause(bool paused) override { log->push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override {
        log->push_back("quit");
        // Written during the quit itself, so finding it on disk later proves that the commit came
        // after this callback.
        platform().prefs->SetInt("QuitSeen", 1);
    }
};

// Counts the presses that reach the game.
struct PressCounter : Behaviour<PressCounter> {
    // Shared by every instance and kept between tests, so the test that uses it resets it before
    // pressing.
    static inline int presses = 0;
    void Update() override { presses += input().GetMouseButtonDown(0) ? 1 : 0; }
};

// Gives each test a fresh data folder and an event log for Probe. Hosts are local to the test
// bodies, so they are gone before TearDown clears the log pointer and before the folder is
// removed.
class DesktopHostTest : public ::testing::Test {
  protected:
    void SetUp() override { Probe::log = &log; }
    void TearDown() override { Probe::log = nullptr; }

    // Each call uses the same data folder, whatever the window size. A failed open is reported but
    // does not stop the test here, because the function has to return a host.
    std::unique_ptr<DesktopHost> Open(int w = 540, int h = 960) {
        DesktopGameOptions options;
        options.dataDir = data.path();
        options.assetsDir = AssetsDir();
        options.seed = 7;
        options.windowWidth = w;
        options.windowHeight = h;
        auto host = std::make_unique<DesktopHost>(options);
        auto error = host->Open();
        EXPECT_FALSE(error.has_value()) << *error;
        return host;
    }
    // The scene owns the returned Probe, so the pointer is good only while scene "P" stays loaded.
    Probe* LoadProbe(DesktopHost& host) {
        host.engine().RegisterScene(
            "P", [](Scene& s) { s.CreateObject("Probe")->AddComponent<Probe>(); });
        host.engine().LoadScene("P");
        return host.engine().scene()->Find("Probe")->GetComponent<Probe>();
    }
    // SDL copies the event into its queue, so a temporary will do; the cast is there because SDL's
    // signature is not const. A result of 1 means queued, while 0 means that an event filter
    // dropped it.
    static void Push(const SDL_Event& e) {
        ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1) << SDL_GetError();
    }
    static SDL_Event WindowEvent(DesktopHost& host, Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(host.window());
        e.window.event = what;
        return e;
    }

    TempDir data;
    std::vector<std::string> log;
};

enum class Pointer { Mouse, Touch };
struct SwipeCase {
    int width, height;
    Pointer pointer;
};

// Runs the same swipe for each window shape and pointer kind listed in the instantiation below.
class DesktopSwipeTest : public DesktopHostTest, public ::testing::WithParamInterface<SwipeCase> {};

// Pushes a press, moves and a release through SDL's queue at canvas points mapped through the
// window's letterbox, the way a player's mouse or finger arrives.
void PushStroke(DesktopHost& host, const std::vector<Vec2>& canvasPoints, Pointer pointer) {
    const Letterbox box = host.WindowLetterbox();
    for (size_t i = 0; i < canvasPoints.size(); ++i) {
        const Vec2 p = box.CanvasToOutput(canvasPoints[i]);
        // A stroke needs at least two points: with a single one, `first` wins and no release is
        // ever sent.
        const bool first = i == 0, last = i + 1 == canvasPoints.size();
        SDL_Event e{};
        if (pointer == Pointer::Mouse) {
            if (first || last) {
                e.type = first ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = SDL_GetWindowID(host.window());
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = first ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = static_cast<Sint32>(p.x);
                e.button.y = static_cast<Sint32>(p.y);
            } else {
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = SDL_GetWindowID(host.window());
                // A motion event carries the buttons held at that moment, and a drag without this
                // mask would look like a mouse moving with nothing pressed.
                e.motion.state = SDL_BUTTON_LMASK;
                e.motion.x = static_cast<Sint32>(p.x);
                e.motion.y = static_cast<Sint32>(p.y);
            }
        } else {
            e.type = first ? SDL_FINGERDOWN : (last ? SDL_FINGERUP : SDL_FINGERMOTION);
            e.tfinger.fingerId = 3;
            // SDL gives finger positions as fractions of the window, not pixels: x = 800 in a
            // window 1600 wide becomes 0.5.
            e.tfinger.x = p.x / box.outputWidth;
            e.tfinger.y = p.y / box.outputHeight;
            e.tfinger.windowID = SDL_GetWindowID(host.window());
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
}

TEST_P(DesktopSwipeTest, SwipeAcrossARowPicksItsGrownCrops) {
    const SwipeCase c = GetParam();
    auto host = Open(c.width, c.height);
    RegisterDemoFarm(host->engine(), "Farm", DemoFarmOptions{0, 0, false});
    host->engine().LoadScene("Farm");
    host->Step(1.0f / 60.0f);
    Scene& scene = *host->engine().scene();
    // Reads the sprite's name, which carries the growth stage; "stage0" marks a cell with nothing
    // to pick.
    auto cropOf = [&](int i) {
        return scene.Find("Canvas/Field/Cell" + std::to_string(i) + "/Crop")
            ->GetComponent<Image>()
            ->sprite;
    };
    std::vector<std::string> before;
    int grownInRow = 0;
    for (int i = 0; i < 100; ++i) {
        before.push_back(cropOf(i));
        // The field is ten cells wide, so i / 10 is the row: cells 50 to 59 make row 5, the one
        // swiped.
        if (i / 10 == 5 && before.back().find("stage0") == std::string::npos) {
            ++grownInRow;
        }
    }
    // Without a few grown crops in the row the pick count below would prove little.
    ASSERT_GT(grownInRow, 3);
    std::vector<Vec2> stroke;
    for (int step = 0; step <= 40; ++step) {
        const Vec2 first = scene.Find("Canvas/Field/Cell50")->position();
        // 41 points spaced 22 units apart cover 880 units from the centre of cell 50, slightly off
        // the row's centre line.
        stroke.push_back(first + Vec2{22.0f * static_cast<float>(step), 10.0f});
    }
    PushStroke(*host, stroke, c.pointer);
    // The whole stroke is taken in before a single frame runs, so the game has to handle every
    // point of the path and not just the last position.
    ASSERT_TRUE(host->PumpEvents());
    host->Step(1.0f / 60.0f);
    // Equality matters in both directions: a crop missed, counted twice or picked from another row
    // would change the number.
    EXPECT_EQ(DemoFarmPicked(), grownInRow);
    for (int i = 0; i < 100; ++i) {
        if (i / 10 == 5) {
            EXPECT_NE(cropOf(i).find("stage0"), std::string::npos) << "cell " << i;
        } else {
            EXPECT_EQ(cropOf(i), before[i]) << "cell " << i;
        }
    }
}

// 540x960 has the shape of the play area. The wider and taller windows add space beside or above
// it, so an error in mapping window points to the canvas would make the swipe miss its row.
INSTANTIATE_TEST_SUITE_P(
    Windows, DesktopSwipeTest,
    ::testing::Values(SwipeCase{540, 960, Pointer::Mouse}, SwipeCase{900, 960, Pointer::Mouse},
                      SwipeCase{540, 1300, Pointer::Mouse}, SwipeCase{1600, 960, Pointer::Mouse},
                      SwipeCase{1600, 960, Pointer::Touch}, SwipeCase{700, 900, Pointer::Touch}),
    [](const ::testing::TestParamInfo<SwipeCase>& info) {
        // gtest needs unique names made of letters, digits and underscores. 1600x960 is run with
        // both pointers, so the pointer is part of the name, as in "1600x960Touch".
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
               (info.param.pointer == Pointer::Mouse ? "Mouse" : "Touch");
    });

// Presses on the scenery beside the play area, by mouse or finger, reach nothing; a press on the
// play area still does.
TEST_F(DesktopHostTest, PressesOnTheSceneryBesideThePlayAreaReachNothing) {
    auto host = Open(1600, 960);
    // The finger positions below are divided by 1600, so the window must really have got the width
    // it asked for.
    ASSERT_EQ(host->WindowLetterbox().outputWidth, 1600.0f);
    host->engine().RegisterScene(
        "P", [](Scene& s) { s.CreateObject("Counter")->AddComponent<PressCounter>(); });
    host->engine().LoadScene("P");
    PressCounter::presses = 0;
    const int& presses = PressCounter::presses;
    auto press = [&](float x, float y, Pointer pointer) {
        SDL_Event e{};
        if (pointer == Pointer::Mouse) {
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.windowID = SDL_GetWindowID(host->window());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = SDL_PRESSED;
            e.button.x = static_cast<Sint32>(x);
            e.button.y = static_cast<Sint32>(y);
        } else {
            e.type = SDL_FINGERDOWN;
            e.tfinger.fingerId = 4;
            e.tfinger.x = x / 1600.0f;
            e.tfinger.y = y / 960.0f;
            e.tfinger.windowID = SDL_GetWindowID(host->window());
        }
        Push(e);
        // The release reuses the press event at the same point and goes out in a later frame, so
        // every press starts with the button up.
        e.type = pointer == Pointer::Mouse ? SDL_MOUSEBUTTONUP : SDL_FINGERUP;
        e.button.state = SDL_RELEASED;
        ASSERT_TRUE(host->PumpEvents());
        host->Step(1.0f / 60.0f);
        Push(e);
        ASSERT_TRUE(host->PumpEvents());
        host->Step(1.0f / 60.0f);
    };
    for (const Pointer pointer : {Pointer::Mouse, Pointer::Touch}) {
        press(100.0f, 480.0f, pointer);
        press(1500.0f, 100.0f, pointer);
        // The play area is 540 pixels wide and centred, so it runs from (1600 - 540) / 2 = 530 to
        // 1070. 529 is the last pixel column outside its left edge.
        press(529.0f, 900.0f, pointer);
    }
    EXPECT_EQ(presses, 0);
    // The same kinds of press inside 530 to 1070 must count, which shows that the zero above does
    // not come from events getting lost.
    press(800.0f, 480.0f, Pointer::Mouse);
    press(600.0f, 900.0f, Pointer::Touch);
    EXPECT_EQ(presses, 2);
}

TEST_F(DesktopHostTest, SwipingTheRealFieldCollectsItsRipeCrops) {
    auto host = Open(600, 960);
    FakeAudio sounds;  // records what is played, in place of the mixer
    host->platform().audio = &sounds;
    const GameBinding game = QuillowGame(AssetsDir());
    // The game keeps its state in statics such as GameManager::In, which an earlier test in the
    // same process may have left set, so they are cleared before the scenes are registered.
    game.resetStatics();
    game.registerScenes(host->engine());
    host->engine().LoadScene(game.firstScene);
    // Every crop ripens within 65 + 40 + 10 s; half-second frames get there without drawing
    // thousands of them.
    for (int i = 0; i < 116 * 2; ++i) {
        // 232 steps of half a second make 116 s, one more than the 115 s the slowest crop takes.
        host->Step(0.5f);
    }
    Scene& scene = *host->engine().scene();
    auto plant = [&](int i) {
        return scene.Find("Cell" + std::to_string(i))->GetComponent<Plant>();
    };
    int ripe = 0;
    for (int i = 50; i < 60; ++i) {
        ripe += plant(i)->CurrentStageGrowth > 0;
    }
    ASSERT_GT(ripe, 5);
    const double coinsBefore = GameManager::In->coins;
    // Drops the sounds played while the crops grew, so that only those of the swipe are counted.
    sounds.plays.clear();
    const Vec2 from = plant(50)->gameObject->position();
    const Vec2 to = plant(59)->gameObject->position();
    std::vector<Vec2> stroke;
    for (int step = 0; step <= 45; ++step) {
        // 45 steps over the nine gaps between cells 50 and 59 give five points per cell, so none
        // is jumped over.
        stroke.push_back(Lerp(from, to, static_cast<float>(step) / 45.0f));
    }
    PushStroke(*host, stroke, Pointer::Mouse);
    ASSERT_TRUE(host->PumpEvents());
    host->Step(1.0f / 60.0f);
    for (int i = 50; i < 60; ++i) {
        // Holds for the whole row: picked cells fall back to stage 0, and cells that were not ripe
        // were there already.
        EXPECT_EQ(plant(i)->CurrentStageGrowth, 0) << "cell " << i;
    }
    int collectSounds = 0;
    for (const auto& play : sounds.plays) {
        collectSounds += play.clip == "Collect";
    }
    EXPECT_EQ(collectSounds, ripe);  // only the player's picks make a sound
    EXPECT_GT(GameManager::In->coins, coinsBefore);
    // `sounds` was declared after the host and is destroyed before it, so the host gets its own
    // mixer back first.
    host->platform().audio = &host->audio();
}

// However small the player drags the window, it stops at a size where every text of the game,
// shown or waiting in a hidden panel, is drawn at least 9 pixels tall.
TEST_F(DesktopHostTest, TheSmallestWindowStillDrawsEveryTextLegibly) {
    auto host = Open(600, 960);
    const GameBinding game = QuillowGame(AssetsDir());
    game.resetStatics();
    game.registerScenes(host->engine());
    host->engine().LoadScene(game.firstScene);
    host->Step(1.0f / 60.0f);
    // Asks for far less than the minimum; the size read back shows where the window really
    // stopped.
    SDL_SetWindowSize(host->window(), 120, 200);
    int w = 0, h = 0;
    SDL_GetWindowSize(host->window(), &w, &h);
    EXPECT_EQ(w, DesktopHost::kMinimumWidth);
    EXPECT_EQ(h, DesktopHost::kMinimumHeight);
    // Pixels drawn per canvas unit. At a scale of 0.5, for example, a text of 18 units is exactly
    // 9 pixels tall and just passes.
    const float pixelsPerUnit = host->WindowLetterbox().scale;
    int texts = 0;
    host->engine().scene()->ForEachObject([&](GameObject& o) {
        if (const Text* text = o.GetComponent<Text>(); text != nullptr && !text->text.empty()) {
            ++texts;
            EXPECT_GE(text->fontSize * pixelsPerUnit, 9.0f)
                << o.Path() << " (\"" << text->text << "\", " << text->fontSize << " units)";
        }
    });
    // Guards against a scene with no texts, in which the loop would check nothing and still pass.
    EXPECT_GT(texts, 0);
}

TEST_F(DesktopHostTest, MinimisingPausesAndRestoringResumes) {
    auto host = Open();
    LoadProbe(*host);
    Push(WindowEvent(*host, SDL_WINDOWEVENT_MINIMIZED));
    ASSERT_TRUE(host->PumpEvents());
    EXPECT_TRUE(host->paused());
    Push(WindowEvent(*host, SDL_WINDOWEVENT_HIDDEN));  // already paused: no second pause
    Push(WindowEvent(*host, SDL_WINDOWEVENT_RESTORED));
    ASSERT_TRUE(host->PumpEvents());
    EXPECT_FALSE(host->paused());
    // The exact list matters: a second "pause" from the hidden event would show up here.
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(DesktopHostTest, ClosingTheWindowQuitsAndCommitsTheStore) {
    {
        auto host = Open();
        LoadProbe(*host);
        host->Step(1.0f / 60.0f);
        Push(WindowEvent(*host, SDL_WINDOWEVENT_CLOSE));
        // PumpEvents returns false once the game has to end. Calling it again must still return
        // false without delivering a second quit, which the log check after the block confirms.
        EXPECT_FALSE(host->PumpEvents());
        EXPECT_FALSE(host->PumpEvents());  // the quit is delivered once
    }
    EXPECT_EQ(log, (std::vector<std::string>{"quit"}));
    // The block above has destroyed the host, so this reads what is on disk and not what a live
    // store remembers.
    auto reopened = SqlitePrefStore::Open(data.path() / "prefs.db");
    ASSERT_TRUE(reopened.store) << reopened.error;
    EXPECT_EQ(reopened.store->GetInt("QuitSeen"), 1);
}

// The real game in the window: leaving it puts the reminders in the data folder's file, the
// events go to the analytics log, and the attribution key never appears there in the clear.
TEST_F(DesktopHostTest, TheGameKeepsRemindersAndTheAnalyticsLogInTheDataFolder) {
    {
        auto host = Open();
        const GameBinding game = QuillowGame(AssetsDir());
        game.resetStatics();
        game.registerScenes(host->engine());
        host->engine().LoadScene(game.firstScene);
        host->Step(1.0f / 60.0f);
        host->Step(1.0f / 60.0f);
        Push(WindowEvent(*host, SDL_WINDOWEVENT_MINIMIZED));
        ASSERT_TRUE(host->PumpEvents());
        // Minimising alone must write the file, since a paused game may never get to quit
        // properly.
        const auto paused = nlohmann::json::parse(ReadFile(data.path() / "reminders.json"));
        ASSERT_EQ(paused["reminders"].size(), 3u);
        EXPECT_EQ(paused["reminders"][0]["title"],
                  "Your crops are ripe and waiting. Come back and collect!");
        EXPECT_EQ(paused["reminders"][0]["body"], "Brambleton");
        Push(WindowEvent(*host, SDL_WINDOWEVENT_RESTORED));
        Push(WindowEvent(*host, SDL_WINDOWEVENT_CLOSE));
        EXPECT_FALSE(host->PumpEvents());
        // Clears the game's statics while the host they were used with still exists.
        game.resetStatics();
    }
    const auto quit = nlohmann::json::parse(ReadFile(data.path() / "reminders.json"));
    // Three and not six: had the quit added to the earlier reminders instead of replacing them,
    // the player would get each one twice.
    EXPECT_EQ(quit["reminders"].size(), 3u) << "the quit replaced the pause's reminders";
    const std::string log = ReadFile(data.path() / "analytics.log");
    EXPECT_NE(log.find(" engine v1.0.0\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" social activate\n"), std::string::npos) << log;
    // The log shows stars in place of all but the key's last four characters, enough to tell which
    // key was used.
    EXPECT_NE(log.find(" attribution initialize ******************Jx7N AttributionAnalytics\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Kq4TmYv8PrW2bLc6HdJx7N"), std::string::npos) << log;
}

TEST_F(DesktopHostTest, KeysReachTheKeyQueries) {
    auto host = Open();
    LoadProbe(*host);
    for (SDL_Keycode key : {SDLK_a, SDLK_ESCAPE, SDLK_F1, SDLK_KP_ENTER}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        Push(e);
    }
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.sym = SDLK_b;
    repeat.key.repeat = 1;  // a held key repeating is not a new press
    Push(repeat);
    ASSERT_TRUE(host->PumpEvents());
    host->Step(1.0f / 60.0f);
    // The keypad's Enter arrives as Return, 13, and F1 as the game's own code 257. The four
    // presses fall in one frame, so their order is that of Probe's key list, and the missing 98
    // shows that the repeat of 'b' was ignored.
    EXPECT_EQ(log, (std::vector<std::string>{"key 97", "key 27", "key 257", "key 13"}));
    log.clear();
    // No new events come before this frame, so GetKeyDown must be true only in the frame of the
    // press.
    host->Step(1.0f / 60.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(DesktopHostTest, F11TogglesFullScreenAndMMutesWhileTheKeysStillReachTheGame) {
    // SDL's silent device, so the mute has a device to stop wherever the tests run.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Opened after the variable is set, because SDL reads the driver's name when its audio starts.
    auto host = Open();
    LoadProbe(*host);
    // Sends one key press and runs a frame, so its effect can be checked right after the call.
    const auto press = [&](SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        Push(e);
        ASSERT_TRUE(host->PumpEvents());
        host->Step(1.0f / 60.0f);
    };
    EXPECT_FALSE(host->fullscreen());
    press(SDLK_F11);
    EXPECT_TRUE(host->fullscreen());
    EXPECT_NE(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    press(SDLK_F11);
    EXPECT_FALSE(host->fullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);

    EXPECT_FALSE(host->muted());
    // The device opens on a helper thread, so the first frames never wait for it.
    for (int waited = 0; !host->audio().deviceOpen() && waited < 500; ++waited) {
        // Waits at most 500 times 10 ms, 5 s, and stops as soon as the device is open.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(host->audio().deviceOpen()) << "the tests run with SDL's dummy audio device";
    EXPECT_FALSE(host->audio().devicePaused());
    press(SDLK_m);
    EXPECT_TRUE(host->muted());
    EXPECT_TRUE(host->audio().devicePaused());
    // A pause and a resume while muted leave the sound off.
    host->HandleEvent([] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_MINIMIZED;
        return e;
    }());
    // A resume would normally start the sound again, but here the player's mute has to win. The
    // events go straight to HandleEvent, without passing through SDL's queue.
    host->HandleEvent([] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_RESTORED;
        return e;
    }());
    EXPECT_TRUE(host->muted());
    EXPECT_TRUE(host->audio().devicePaused()) << "a resume while muted stays silent";
    press(SDLK_m);
    EXPECT_FALSE(host->muted());
    // After the pause and resume, one more M must be enough to bring the sound back.
    EXPECT_FALSE(host->audio().devicePaused());
}

TEST_F(DesktopHostTest, RunCapsTheFrameTimeAndStopsWhenTheGameQuits) {
    auto host = Open();
    Probe* probe = LoadProbe(*host);
    // Frame 3 sleeps for half a second, frame 4 is told about it, and frame 6 asks to quit.
    probe->stallAt = 3;
    probe->quitAfter = 6;
    Probe::longestFrame = 0.0f;
    EXPECT_EQ(host->Run(), 0);
    // The loop ends with the frame that asked to quit; a seventh Update would mean that the
    // request was noticed too late.
    EXPECT_EQ(probe->frames, 6);
    EXPECT_GT(Probe::longestFrame, 0.3f);                           // the stall happened...
    EXPECT_LE(Probe::longestFrame, DesktopHost::kMaxFrameSeconds);  // ...and was cut
    EXPECT_EQ(log.back(), "quit");
}

TEST_F(DesktopHostTest, AWindowOnTheSoftwareRendererRunsAtItsTargetRate) {
    auto host = Open();
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(host->window()), &info), 0) << SDL_GetError();
    // The rate is only meaningful for this test if SDL really chose the software renderer.
    ASSERT_STREQ(info.name, "software");
    Probe* probe = LoadProbe(*host);
    probe->quitAfterSeconds = 2.0;
    EXPECT_EQ(host->Run(), 0);
    // Frames are counted at both ends, so there is one interval fewer: 121 frames over 2 s are 120
    // intervals, a rate of 60.
    const double rate = (probe->frames - 1) / SecondsSince(probe->firstFrame);
    const double target = 1.0 / DesktopHost::kTargetFrameSeconds;
    // A band wide enough for a busy machine: frames come late there, never early.
    EXPECT_LE(rate, 1.5 * target);
    // The lower bound is loose, a quarter of the target, while the upper one shows that Run waits
    // between frames instead of spinning.
    EXPECT_GE(rate, target / 4.0);
}

TEST_F(DesktopHostTest, ScreenCaptureReadsTheCanvasBack) {
    auto host = Open(700, 960);
    RegisterDemoFarm(host->engine(), "Farm", DemoFarmOptions{});
    host->engine().LoadScene("Farm");
    host->Step(1.0f / 60.0f);
    // Step only advances the game, so a picture has to be drawn before there is one to capture.
    host->Draw();
    const RgbImage shot = host->platform().screenCapture->Capture();
    // The window is 700 wide, which leaves (700 - 540) / 2 = 80 pixels on each side of the canvas.
    // The capture must leave those out.
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 960);
    // Three bytes per pixel with no padding between rows. Checked with ASSERT, because the lines
    // below index into the buffer.
    ASSERT_EQ(shot.pixels.size(), 540u * 960u * 3u);
    // The top-left pixel is the canvas's own sky, not a letterbox bar.
    EXPECT_GT(shot.pixels[2], shot.pixels[0] + 60);
    // The first and last pixels differ, which rules out a picture filled with one colour.
    EXPECT_NE(std::vector<uint8_t>(shot.pixels.begin(), shot.pixels.begin() + 3),
              std::vector<uint8_t>(shot.pixels.end() - 3, shot.pixels.end()));
}

TEST_F(DesktopHostTest, WithoutADisplayThereIsNoInvisibleGame) {
    // Restores one environment variable when the test ends.
    struct Saved {
        std::string name;
        std::optional<std::string> value;
        explicit Saved(const char* n) : name(n) {
            // Remembers the value, then removes the variable. The optional keeps a variable that
            // was not set apart from one set to nothing, so the destructor does not create one
            // that was never there.
            if (const char* v = std::getenv(n)) {
                value = v;
            }
            ::unsetenv(n);
        }
        ~Saved() {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            }
        }
    };
    // Declared before the host, so the variables come back only after it is destroyed, even when
    // an ASSERT leaves the test early. SDL_VIDEODRIVER is cleared too, since a test run may name a
    // driver there that needs no screen.
    Saved driver("SDL_VIDEODRIVER"), display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    DesktopGameOptions options;
    options.dataDir = data.path();
    options.assetsDir = AssetsDir();
    DesktopHost host(options);
    auto error = host.Open();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("no display"), std::string::npos) << *error;
}

TEST_F(DesktopHostTest, AnUnwritableDataFolderIsAClearError) {
    DesktopGameOptions options;
    options.dataDir = "/proc/quillow-cannot-be-here";
    options.assetsDir = AssetsDir();
    DesktopHost host(options);
    auto error = host.Open();
    ASSERT_TRUE(error.has_value());
    // The message must name the folder, so that the player knows which path to change.
    EXPECT_NE(error->find("/proc/quillow-cannot-be-here"), std::string::npos) << *error;
}

}  // namespace
}  // namespace quillow
