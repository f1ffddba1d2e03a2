#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/desktop/DemoFarm.h"
#include "platform/desktop/DesktopGame.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(QUILLOW_TESTS_DIR) / ".." / "data";

fs::path OutDir() {
    const fs::path dir = fs::temp_directory_path() / ("quillow-render-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// A decoded PNG with pixel access.
struct Picture {
    SDL_Surface* surface = nullptr;
    explicit Picture(const fs::path& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded != nullptr) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(surface); }
    int width() const { return surface->w; }
    int height() const { return surface->h; }
    SDL_Color At(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST(DesktopRenderTest, FarmFrameIsNeitherBlankNorOneColour) {
    HeadlessHost host;
    RegisterDemoFarm(host.engine(), "Farm", DemoFarmOptions{5, 20, false});
    host.engine().LoadScene("Farm");
    host.RunSeconds(3.0);
    const fs::path out = OutDir() / "farm.png";
    std::string error;
    ASSERT_TRUE(RenderSceneToPng(host.engine(), kAssets, 540, 960, out, &error)) << error;
    Picture picture(out);
    ASSERT_NE(picture.surface, nullptr);
    EXPECT_EQ(picture.width(), 540);
    EXPECT_EQ(picture.height(), 960);
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.height(); y += 3) {
        for (int x = 0; x < picture.width(); x += 3) {
            const SDL_Color c = picture.At(x, y);
            colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        }
    }
    EXPECT_GT(colours.size(), 200u);
}

}  // namespace
}  // namespace quillow
