#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/GameBinding.h"
#include "desktop/DesktopTestSupport.h"
#include "platform/Letterbox.h"
#include "platform/desktop/DesktopHost.h"

namespace quillow {
namespace {

using testing::AssetsDir;

struct WindowShape {
    int width, height;
};

class SideBarRenderTest : public ::testing::TestWithParam<WindowShape> {
  protected:
    testing::TempDir data;
};

// The window as drawn, read back from its renderer.
std::vector<uint8_t> DrawnWindow(DesktopHost& host, int width, int height) {
    host.Draw();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    SDL_Renderer* renderer = SDL_GetRenderer(host.window());
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3),
              0)
        << SDL_GetError();
    return rgb;
}

// With a panel open, the dim covers the canvas to its edges: the canvas's outermost columns are as
// dim as the ones beside them, with no undimmed line of the farm between the dim and the scenery
// around the canvas.
TEST_P(SideBarRenderTest, TheDimOfAnOpenPanelReachesTheBarsWithNoLineBetween) {
    const WindowShape shape = GetParam();
    DesktopGameOptions options;
    options.dataDir = data.path();
    options.assetsDir = AssetsDir();
    options.seed = 7;
    options.windowWidth = shape.width;
    options.windowHeight = shape.height;
    auto host = std::make_unique<DesktopHost>(options);
    ASSERT_FALSE(host->Open().has_value());
    const GameBinding game = QuillowGame(AssetsDir());
    game.resetStatics();
    game.registerScenes(host->engine());
    host->engine().LoadScene(game.firstScene);
    host->Step(1.0f / 60.0f);
    host->engine().scene()->Find("PanelSettings")->SetActive(true);
    host->Step(1.0f / 60.0f);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(host->window()), &w, &h);
    ASSERT_EQ(w, shape.width);
    const std::vector<uint8_t> rgb = DrawnWindow(*host, w, h);
    auto brightness = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return rgb[i] + rgb[i + 1] + rgb[i + 2];
    };
    // The canvas's columns: those whose centres it holds.
    const Letterbox box = Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
    const int first = static_cast<int>(std::lround(box.offsetX));
    const int last = static_cast<int>(std::lround(box.offsetX + box.canvasPixelWidth())) - 1;
    ASSERT_GT(first, 2);
    ASSERT_LT(last, w - 3);
    double edgeLeft = 0.0, innerLeft = 0.0, edgeRight = 0.0, innerRight = 0.0;
    for (int y = 0; y < h; ++y) {
        edgeLeft += brightness(first, y);
        innerLeft += brightness(first + 1, y);
        edgeRight += brightness(last, y);
        innerRight += brightness(last - 1, y);
    }
    // Neighbouring columns of scenery under one dim differ by a few levels on average; an
    // undimmed one is about a hundred levels brighter.
    EXPECT_NEAR(edgeLeft / h, innerLeft / h, 12.0) << "column " << first;
    EXPECT_NEAR(edgeRight / h, innerRight / h, 12.0) << "column " << last;
}

INSTANTIATE_TEST_SUITE_P(Windows, SideBarRenderTest,
                         ::testing::Values(WindowShape{800, 1000}, WindowShape{700, 960},
                                           WindowShape{1001, 900}),
                         [](const ::testing::TestParamInfo<WindowShape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace quillow
