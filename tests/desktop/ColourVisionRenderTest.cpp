#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/Lvl.h"
#include "desktop/DesktopTestSupport.h"
#include "farm/GameData.h"
#include "farm/Plant.h"
#include "farm/PlantData.h"
#include "platform/GameObject.h"
#include "platform/Letterbox.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/desktop/DesktopGame.h"
#include "platform/headless/HeadlessHost.h"
#include "scenes/GameStatics.h"
#include "scenes/WorldScenes.h"

namespace quillow {
namespace {

using testing::AssetsDir;
using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

// A phone-sized window, where a cell is about 44 pixels wide.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Machado, Oliveira and Fernandes (2009), severity 1.0, for linear RGB.
constexpr Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                                 {0.114503, 0.786281, 0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                                   {0.280085, 0.672501, 0.047413},
                                   {-0.011820, 0.042940, 0.968881}}};

double ToLinear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// CIE L*a*b* (D65) of a linear RGB colour.
Rgb Lab(const Rgb& linear) {
    const Rgb xyz = {
        (0.4124 * linear[0] + 0.3576 * linear[1] + 0.1805 * linear[2]) / 0.95047,
        0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2],
        (0.0193 * linear[0] + 0.1192 * linear[1] + 0.9505 * linear[2]) / 1.08883,
    };
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(xyz[1]) - 16.0, 500.0 * (f(xyz[0]) - f(xyz[1])),
            200.0 * (f(xyz[1]) - f(xyz[2]))};
}

// The colours of a cell's square of pixels, as a viewer with the given vision sees them (L*a*b*).
std::vector<Rgb> Seen(const RgbImage& image, int left, int top, int side, const Matrix& vision) {
    std::vector<Rgb> seen;
    for (int y = top; y < top + side; ++y) {
        for (int x = left; x < left + side; ++x) {
            const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
            const Rgb linear = {ToLinear(image.pixels[i]), ToLinear(image.pixels[i + 1]),
                                ToLinear(image.pixels[i + 2])};
            Rgb simulated{};
            for (size_t r = 0; r < 3; ++r) {
                const double v =
                    vision[r][0] * linear[0] + vision[r][1] * linear[1] + vision[r][2] * linear[2];
                simulated[r] = std::clamp(v, 0.0, 1.0);
            }
            seen.push_back(Lab(simulated));
        }
    }
    return seen;
}

// The share of two squares' pixels, matched by place, whose colours differ by a CIE76 delta E of
// 20 or more: a difference seen at a glance.
double VisiblyDifferent(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    double visible = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double e = std::sqrt((a[i][0] - b[i][0]) * (a[i][0] - b[i][0]) +
                                   (a[i][1] - b[i][1]) * (a[i][1] - b[i][1]) +
                                   (a[i][2] - b[i][2]) * (a[i][2] - b[i][2]));
        visible += e >= 20.0 ? 1.0 : 0.0;
    }
    return visible / static_cast<double>(a.size());
}

class ColourVisionRenderTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetGameStatics(); }
    void TearDown() override {
        host.engine().UnloadScene();
        ResetGameStatics();
    }
    // World `w` with its first five FIELD levels bought: the first two rows grow the better crop.
    void Arrive(int w) {
        const std::string world = std::to_string(w);
        host.prefs().SetString(world + "Coins", "0");
        host.prefs().SetString(world + "SaveUpdates",
                               world + "PROFIT=0," + world + "WORKER=0," + world + "FIELD=5,");
        host.engine().LoadScene("Factory" + world);
        host.Frame();
        GameManager::In->panelOfflineEarnings->SetActive(false);
        if (GameObject* welcome = host.engine().scene()->Find("TutorialWelcome")) {
            welcome->SetActive(false);
        }
        Lvl::In->CancelInvoke();
        host.RunSeconds(1.0);
    }
    Plant& PlantAt(int cell) { return *GameData::In->Cells.at(cell)->GetComponent<Plant>(); }
    // The top-left pixel of a cell in the drawn picture, and the side of its square.
    std::array<int, 3> Square(int cell) {
        const Letterbox box =
            Letterbox::Fit(static_cast<float>(kWidth), static_cast<float>(kHeight));
        const GameObject& o = *GameData::In->Cells.at(cell);
        const Vec2 from = box.CanvasToOutput(o.position() + Vec2{-o.size.x / 2, o.size.y / 2});
        const Vec2 to = box.CanvasToOutput(o.position() + Vec2{o.size.x / 2, -o.size.y / 2});
        return {static_cast<int>(std::lround(from.x)), static_cast<int>(std::lround(from.y)),
                static_cast<int>(to.x - from.x)};
    }

    HeadlessHost host;
};

// A player who cannot tell red from green still sees which cells grow the better crop: at every
// stage, under a protanopia and a deuteranopia simulation, a better cell and a basic cell at the
// same stage differ visibly over at least a quarter of the cell (with only the crops' colours to
// go by, the seeds differ over 3 to 7 % and the ripe crops over 22 to 33 %).
TEST_F(ColourVisionRenderTest, BetterCellsStandOutWithoutRedGreenVision) {
    RegisterWorldScenes(host.engine(), AssetsDir());
    constexpr int kBetter = 14;  // row 1, clear of the hints, the workers and the visitors
    constexpr int kBasic = 44;   // row 4, the same column
    const std::array<std::pair<const char*, Matrix>, 2> visions = {
        {{"protanopia", kProtanopia}, {"deuteranopia", kDeuteranopia}}};
    for (int w = 0; w < kWorldCount; ++w) {
        Arrive(w);
        ASSERT_EQ(PlantAt(kBetter).CurrentPlantData, &GameData::In->Plants[1]) << "world " << w;
        ASSERT_EQ(PlantAt(kBasic).CurrentPlantData, &GameData::In->Plants[0]) << "world " << w;
        for (int stage = 0; stage < 4; ++stage) {
            for (GameObject* cell : GameData::In->Cells) {
                Plant& plant = *cell->GetComponent<Plant>();
                plant.CurrentStageGrowth = stage;
                plant.imagePlant->sprite =
                    plant.CurrentPlantData->spritesPlantStages[static_cast<size_t>(stage)];
            }
            std::string error;
            const std::optional<RgbImage> image =
                RenderSceneToImage(host.engine(), AssetsDir(), kWidth, kHeight, &error);
            ASSERT_TRUE(image.has_value()) << error;
            const auto better = Square(kBetter);
            const auto basic = Square(kBasic);
            const int side = std::min(better[2], basic[2]);
            ASSERT_GT(side, 30);
            for (const auto& [name, vision] : visions) {
                const double share =
                    VisiblyDifferent(Seen(*image, better[0], better[1], side, vision),
                                     Seen(*image, basic[0], basic[1], side, vision));
                EXPECT_GE(share, 0.25) << "world " << w << ", stage " << stage << ", " << name;
            }
        }
    }
}

}  // namespace
}  // namespace quillow
