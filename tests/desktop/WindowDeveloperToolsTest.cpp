// The developer tools in the window: a player's game has none, so D opens nothing; a developer's
// (quillow --developer) has them, and D opens the developer panel.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameBinding.h"
#include "desktop/DesktopTestSupport.h"
#include "desktop/WindowProcess.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/desktop/DesktopHost.h"

namespace quillow {
namespace {

using testing::AssetsDir;
using testing::TempDir;

// Each test written on this fixture runs once per DeveloperTools value, and the body reads the
// value through GetParam().
class WindowDeveloperToolsTest : public ::testing::TestWithParam<DeveloperTools> {};

TEST_P(WindowDeveloperToolsTest, TheDKeyOpensTheDeveloperPanelOnlyWithTheTools) {
    TempDir data;
    DesktopGameOptions options;
    options.dataDir = data.path();
    options.assetsDir = AssetsDir();
    options.seed = 5;
    options.remoteConfigUrl = "";
    DesktopHost host(options);
    const auto error = host.Open();
    ASSERT_FALSE(error.has_value()) << *error;
    const GameBinding game = QuillowGame(AssetsDir(), GetParam());
    game.resetStatics();
    game.registerScenes(host.engine());
    host.engine().LoadScene(game.firstScene);
    for (int frame = 0; frame < 3; ++frame) {
        host.Step(1.0f / 60.0f);
    }
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    // The key press goes through SDL's own queue, as a real one would, and carries this window's
    // id to mark it as the window's input.
    press.key.windowID = SDL_GetWindowID(host.window());
    press.key.keysym.sym = SDLK_d;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error, so the comparison is with exactly 1.
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    ASSERT_TRUE(host.PumpEvents());
    host.Step(1.0f / 60.0f);
    host.Draw();

    Scene& scene = *host.engine().scene();
    GameObject* panel = scene.Find("PanelDeveloper");
    if (GetParam() == DeveloperTools::Included) {
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->activeInHierarchy());
    } else {
        // Without the tools the panel must be missing from the scene, not merely closed.
        EXPECT_EQ(panel, nullptr);
        for (const char* name : {"PanelTest", "DeveloperGate", "TestGate", "FPSDisplay"}) {
            EXPECT_EQ(scene.Find(name), nullptr) << name << " is in a player's game";
        }
        // The rest of the game is all there.
        EXPECT_NE(scene.Find("PanelSettings"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowDeveloperToolsTest,
                         ::testing::Values(DeveloperTools::Included, DeveloperTools::LeftOut),
                         [](const ::testing::TestParamInfo<DeveloperTools>& info) {
                             return info.param == DeveloperTools::Included ? "Developer" : "Player";
                         });

// The switch reaches the window program: it says that the tools are on only when given.
TEST(WindowDeveloperSwitchTest, OnlyQuillowDeveloperPlaysWithTheTools) {
    for (const bool developer : {false, true}) {
        // A new folder for each pass, since a save left by the first run would already hold the
        // key that WaitUntilPlaying polls for.
        TempDir folder;
        // The data sits one level down because Window writes its log beside this folder, which
        // keeps both inside the temporary one.
        const std::filesystem::path data = folder.path() / "data";
        testing::Window window(
            data, developer ? std::vector<std::string>{"--developer"} : std::vector<std::string>{});
        ASSERT_TRUE(window.started());
        ASSERT_TRUE(testing::WaitUntilPlaying(data / "prefs.db", window)) << window.log();
        ASSERT_TRUE(window.Signal(SIGTERM));
        // Here -1 means still running after 60 seconds; any way of ending passes. Waiting first
        // also means the log is read after the process has finished writing.
        EXPECT_NE(window.WaitForEnd(60.0), -1);
        // Comparing with the flag checks both directions: the message must appear with the switch
        // and be absent without it.
        EXPECT_EQ(window.log().find("developer tools on") != std::string::npos, developer)
            << window.log();
    }
}

}  // namespace
}  // namespace quillow
