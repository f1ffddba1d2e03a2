#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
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

constexpr int kWidth = 270;
constexpr int kHeight = 480;

double Distance(const Rgb& a, const Rgb& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

std::string Show(const Rgb& c) {
    return "(" + std::to_string(std::lround(c[0])) + "," + std::to_string(std::lround(c[1])) + "," +
           std::to_string(std::lround(c[2])) + ")";
}

// A canvas rectangle: centre and half size, in canvas units.
struct Area {
    Vec2 centre;
    Vec2 half;
};

// The mean colour of the drawn picture over the given canvas rectangles.
Rgb Mean(const RgbImage& image, const std::vector<Area>& areas) {
    const Letterbox box =
        Letterbox::Fit(static_cast<float>(image.width), static_cast<float>(image.height));
    Rgb sum{0.0, 0.0, 0.0};
    double n = 0.0;
    for (const Area& a : areas) {
        const Vec2 from = box.CanvasToOutput(a.centre + Vec2{-a.half.x, a.half.y});
        const Vec2 to = box.CanvasToOutput(a.centre + Vec2{a.half.x, -a.half.y});
        for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y) {
            for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
                    continue;
                }
                const size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
                for (size_t c = 0; c < 3; ++c) {
                    sum[c] += image.pixels[i + c];
                }
                n += 1.0;
            }
        }
    }
    EXPECT_GT(n, 100.0);
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

// The lawn a player sees around the field: the strip between the field and the upgrade panel, and
// the strip under the panel. The field: its cells with their crops.
const std::vector<Area> kLawn = {{{0.0f, -452.0f}, {540.0f, 42.0f}},
                                 {{0.0f, -932.0f}, {540.0f, 26.0f}}};
const std::vector<Area> kField = {{{0.0f, 40.0f}, {430.0f, 430.0f}}};

class WorldLookRenderTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetGameStatics(); }
    void TearDown() override {
        host.engine().UnloadScene();
        ResetGameStatics();
    }
    // World `w` just after the player arrived, its first two rows growing the upgraded crop.
    void Arrive(int w) {
        host.engine().LoadScene("Factory" + std::to_string(w));
        host.Frame();
        Dismiss();
        host.RunSeconds(1.0);
        GameData& field = *GameData::In;
        for (size_t i = 0; i < field.Cells.size(); ++i) {
            field.Cells[i]->GetComponent<Plant>()->CurrentPlantData = &field.Plants[i < 20 ? 1 : 0];
        }
    }
    // The farm drawn with every crop at `stage`.
    RgbImage Grown(int stage) {
        for (GameObject* cell : GameData::In->Cells) {
            Plant& plant = *cell->GetComponent<Plant>();
            plant.CurrentStageGrowth = stage;
            plant.imagePlant->sprite =
                plant.CurrentPlantData->spritesPlantStages[static_cast<size_t>(stage)];
        }
        return Draw();
    }
    // What a player taps away before looking at the farm: the welcome card, the offline earnings.
    void Dismiss() {
        GameManager::In->panelOfflineEarnings->SetActive(false);
        if (GameObject* welcome = host.engine().scene()->Find("TutorialWelcome")) {
            welcome->SetActive(false);
        }
        Lvl::In->CancelInvoke();
    }
    RgbImage Draw() {
        std::string error;
        std::optional<RgbImage> image =
            RenderSceneToImage(host.engine(), AssetsDir(), kWidth, kHeight, &error);
        EXPECT_TRUE(image.has_value()) << error;
        return image.value_or(RgbImage{});
    }

    HeadlessHost host;
};

// A player tells the worlds apart at a glance, and each chooser card shows the farm it opens: the
// lawn (green meadow, snow, golden grass) and the field, with its crops at each stage, differ
// clearly between the three farms, and each card's ground is nearest in colour to its own world's
// lawn.
TEST_F(WorldLookRenderTest, TheThreeFarmsDifferClearlyAndEachChooserCardShowsItsOwnFarm) {
    RegisterWorldScenes(host.engine(), AssetsDir());
    std::array<Rgb, kWorldCount> lawn{};
    std::array<std::array<Rgb, kWorldCount>, 4> field{};
    for (int w = 0; w < kWorldCount; ++w) {
        Arrive(w);
        for (int stage = 0; stage < 4; ++stage) {
            const RgbImage farm = Grown(stage);
            ASSERT_EQ(farm.width, kWidth);
            field[stage][w] = Mean(farm, kField);
            lawn[w] = Mean(farm, kLawn);
        }
    }
    for (int a = 0; a < kWorldCount; ++a) {
        for (int b = a + 1; b < kWorldCount; ++b) {
            EXPECT_GT(Distance(lawn[a], lawn[b]), 60.0)
                << "lawns of worlds " << a << " and " << b << ": " << Show(lawn[a]) << " "
                << Show(lawn[b]);
            for (int stage = 0; stage < 4; ++stage) {
                EXPECT_GT(Distance(field[stage][a], field[stage][b]), 25.0)
                    << "fields of worlds " << a << " and " << b << " at stage " << stage << ": "
                    << Show(field[stage][a]) << " " << Show(field[stage][b]);
            }
        }
    }
    // Snow is white, the meadow green, autumn grass golden: brighter than green, redder than green.
    EXPECT_GT(lawn[1][0] + lawn[1][1] + lawn[1][2], 3 * 200.0) << Show(lawn[1]);
    EXPECT_GT(lawn[0][1], lawn[0][0] + 30.0) << Show(lawn[0]);
    EXPECT_GT(lawn[2][0], lawn[2][1]) << Show(lawn[2]);
    EXPECT_GT(lawn[2][1], lawn[2][2] + 40.0) << Show(lawn[2]);

    // The chooser with every world open.
    host.prefs().SetInt("0Lvl", 10);
    host.prefs().SetInt("1Lvl", 20);
    host.engine().LoadScene("Factory0");
    host.Frame();
    Dismiss();
    host.Tap(*host.engine().scene()->Find("ButtonWorlds"));
    host.RunSeconds(1.0);
    const RgbImage chooser = Draw();
    for (int w = 0; w < kWorldCount; ++w) {
        const GameObject* picture = host.engine().scene()->Find("PanelWorlds/Window/World" +
                                                                std::to_string(w) + "/Picture");
        ASSERT_NE(picture, nullptr);
        // The ground in the card's lower right, beside its little field: the postcard is 4 : 3.
        const Vec2 size{picture->size.x, picture->size.x * 0.75f};
        const Vec2 at = picture->position() + Vec2{size.x * 0.25f, -size.y * 0.31f};
        const Rgb ground = Mean(chooser, {{at, {size.x * 0.12f, size.y * 0.06f}}});
        for (int other = 0; other < kWorldCount; ++other) {
            if (other != w) {
                EXPECT_LT(Distance(ground, lawn[w]), Distance(ground, lawn[other]))
                    << "card " << w << " " << Show(ground) << " looks more like world " << other
                    << " " << Show(lawn[other]) << " than its own " << Show(lawn[w]);
            }
        }
    }
}

}  // namespace
}  // namespace quillow
