#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/GameManager.h"
#include "core/Lvl.h"
#include "desktop/DesktopTestSupport.h"
#include "platform/GameObject.h"
#include "platform/Letterbox.h"
#include "platform/Scene.h"
#include "platform/desktop/DesktopGame.h"
#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

namespace quillow {
namespace {

using testing::AssetsDir;

struct Pixel {
    int r, g, b;
};

Pixel At(const RgbImage& image, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

class WideWindowRenderTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { ResetGameStatics(); }
    void TearDown() override {
        host.engine().UnloadScene();
        ResetGameStatics();
    }
    RgbImage Draw(int width, int height) {
        std::string error;
        std::optional<RgbImage> image =
            RenderSceneToImage(host.engine(), AssetsDir(), width, height, &error);
        EXPECT_TRUE(image.has_value()) << error;
        return image.value_or(RgbImage{});
    }
    HeadlessHost host;
};

// A wide window shows the farm's own scenery beside the play area, sky above and grass below, in
// place of bars, and the play area itself is drawn exactly as in a window of its own shape.
TEST_P(WideWindowRenderTest, SceneryFillsTheSidesAndThePlayAreaIsUnchanged) {
    RegisterWorldScenes(host.engine(), AssetsDir());
    host.engine().LoadScene("Factory" + std::to_string(GetParam()));
    host.Frame();
    GameManager::In->panelOfflineEarnings->SetActive(false);
    if (GameObject* welcome = host.engine().scene()->Find("TutorialWelcome")) {
        welcome->SetActive(false);
    }
    Lvl::In->CancelInvoke();
    host.RunSeconds(1.0);

    // At 960 pixels high the play area is 540 wide on whole pixels in either window.
    const RgbImage alone = Draw(540, 960);
    const RgbImage wide = Draw(1600, 960);
    ASSERT_EQ(alone.width, 540);
    ASSERT_EQ(wide.width, 1600);
    const int left = 530;
    int differing = 0;
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 540; ++x) {
            const Pixel a = At(alone, x, y), b = At(wide, left + x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 6) {
                continue;
            }
            ++differing;
            // A sprite cut by the canvas's edge is resampled a little differently where the cut
            // is the clip rather than the picture's own border: the outermost column only.
            EXPECT_TRUE(x == 0 || x == 539) << "the play area differs at " << x << "," << y;
        }
    }
    EXPECT_LE(differing, 16);

    const Letterbox box = Letterbox::Fit(1600.0f, 960.0f);
    int bar = 0, sky = 0, ground = 0, samples = 0;
    for (int y = 2; y < 960; y += 6) {
        for (int x = 2; x < 1600; x += 6) {
            if (box.ContainsOutput({static_cast<float>(x), static_cast<float>(y)})) {
                continue;
            }
            const Pixel p = At(wide, x, y);
            ++samples;
            bar += std::abs(p.r - 0x2B) + std::abs(p.g - 0x4A) + std::abs(p.b - 0x2E) < 12;
            if (y < 150) {
                // A sky of any world: blue, grey-blue or sunset, all far lighter than the bars.
                sky += p.r + p.g + p.b > 330;
            } else if (y > 500) {
                // Meadow, snow or golden grass: anything but the bars' dark green.
                ground += p.r + p.g + p.b > 0x2B + 0x4A + 0x2E + 120;
            }
        }
    }
    ASSERT_GT(samples, 10000);
    EXPECT_EQ(bar, 0);
    const int skyRows = 25, groundRows = (960 - 504) / 6;
    const int perRow = samples / (960 / 6);
    EXPECT_GT(sky, skyRows * perRow * 8 / 10) << "of " << skyRows * perRow;
    EXPECT_GT(ground, groundRows * perRow * 9 / 10) << "of " << groundRows * perRow;
}

INSTANTIATE_TEST_SUITE_P(Worlds, WideWindowRenderTest, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace quillow
