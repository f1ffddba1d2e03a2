/*
 * Puts two flying boxes and a hidden reward window into a finished world scene. Build makes the
 * boxes first, because BuildPanel stores its two coin labels in the coins drone and lets the free
 * button pay out through it. A tap on a box goes straight to its drone, while the finished window
 * is handed to the GameManager and the UIManager. A missing manager component or a frequency of 0
 * ends the set-up with an exception.
 */
#include "scenes/DroneScene.h"

#include <stdexcept>
#include <string>

#include "ads/AdsManager.h"
#include "core/GameManager.h"
#include "farm/Drone.h"
#include "farm/MoveDrone.h"
#include "panels/UIManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {

const Color kBrown = Color::Rgba(96, 60, 28);

class DroneBuilder : public ScenePartBuilder {
  public:
    DroneBuilder(Scene& scene, const SceneValues& values) : ScenePartBuilder(scene, values) {}

    void Build();

  private:
    Drone* MakeDrone(const std::string& name, Drone::Type type, const std::string& sprite,
                     float frequency);
    void BuildPanel();

    GameObject* canvas_ = nullptr;
    GameObject* layer_ = nullptr;
    // Set by Build before it calls BuildPanel, which relies on it being there.
    Drone* coins_ = nullptr;
};

void DroneBuilder::Build() {
    canvas_ = Need("Canvas");
    // Over the farm, under the top bar, the round controls, the upgrade cards and every panel: a
    // box flying past a control never takes the tap the player aimed at that control.
    layer_ = Make("Drones", canvas_, {{0.0f, 0.0f}, kFullScreen});
    layer_->SetSiblingIndex(Need("TopBar")->GetSiblingIndex());
    coins_ = MakeDrone("DroneCoins", Drone::Type::Coins, v_.String("/drones/coinsSprite"),
                       static_cast<float>(v_.Number("/drones/coinsFrequency")));
    MakeDrone("DroneShare", Drone::Type::Share, v_.String("/drones/shareSprite"),
              static_cast<float>(v_.Number("/drones/shareFrequency")));
    BuildPanel();
}

Drone* DroneBuilder::MakeDrone(const std::string& name, Drone::Type type, const std::string& sprite,
                               float frequency) {
    GameObject* root = Make(name, layer_);
    auto* drone = root->AddComponent<Drone>();
    drone->boxType = type;
    drone->frequency = frequency;
    // Zero or a negative number is refused with an error that names the values file; 0.5 passes.
    if (frequency <= 0.0f) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /drones: a drone's frequency must be above 0 seconds");
    }
    // Both drones read the same rectangle, so their boxes start with one size and place.
    GameObject* box = Make("Box", root, Rect("box"));
    Button* button = AddButton(box, sprite);
    // Hidden and untappable until a flight is planned.
    box->GetComponent<Image>()->SetEnabled(false);
    button->SetEnabled(false);
    auto* move = box->AddComponent<MoveDrone>();
    move->duration = static_cast<float>(v_.Number("/drones/duration"));
    move->segmentDistance = v_.Int("/drones/segmentDistance");
    // The listener keeps a plain pointer to the drone, which sits on the parent of the button's
    // object.
    if (type == Drone::Type::Coins) {
        button->AddListener([drone] { drone->PressedBox(); });
    } else {
        button->AddListener([drone] { drone->PressedShare(); });
    }
    box->SetActive(false);
    drone->objectAnim = box;
    return drone;
}

void DroneBuilder::BuildPanel() {
    GameObject* panel = Make("PanelDron", canvas_, {{0.0f, 0.0f}, kFullScreen});
    AddImage(panel, "", true)->color = kModalDim;
    GameObject* window = Make("Window", panel, Rect("window"));
    AddImage(window, "panel");
    AddText(Make("Title", window, Rect("title")), v_.String("/panel/title"), 60.0f, kBrown);
    AddImage(Make("Gift", window, Rect("gift")), "giftbox");
    AddText(Make("Caption", window, Rect("caption")), v_.String("/panel/caption"), 44.0f, kBrown);

    const LayoutRect freeRect = Rect("freeButton");
    GameObject* freeObject = Make("buttonFreeCollect", window, freeRect);
    Button* free = AddButton(freeObject, "btn_green");
    coins_->textFreeRewardCoins =
        AddText(Make("FreeButton", freeObject, {{0.0f, 0.0f}, freeRect.size}), "0", 56.0f);
    // A local copy lets the listener capture the drone itself. Naming coins_ inside it would
    // capture this builder, a temporary that is gone once BuildDroneScene returns, before a player
    // can tap.
    Drone* drone = coins_;
    free->AddListener([drone, panel] {
        PlayIfHeard(Sounds::ButtonClick);
        // The reward is taken while the panel is still open; hiding it comes last.
        drone->GetFreeReward();
        panel->SetActive(false);
    });

    const LayoutRect adsRect = Rect("adsButton");
    GameObject* adsObject = Make("buttonAdsCollect", window, adsRect);
    Button* ads = AddButton(adsObject, "btn_blue");
    coins_->textAdsRewardCoins =
        AddText(Make("AdsButton", adsObject, {{36.0f, 0.0f}, adsRect.size}), "0", 56.0f);
    // The icon is placed from the button's left edge: on a button 300 wide, -150 + 62 gives x =
    // -88.
    AddImage(
        Make("icon_video", adsObject, {{-adsRect.size.x * 0.5f + 62.0f, 4.0f}, {76.0f, 76.0f}}),
        "icon_video");
    RewardControlLook(freeObject, "");
    RewardControlLook(adsObject, v_.String("/panel/videoTag"));
    ads->AddListener([] {
        PlayIfHeard(Sounds::ButtonClick);
        // Without an ads manager the tap makes its click and nothing more. This listener neither
        // closes the panel nor pays the reward itself.
        if (AdsManager::In != nullptr) {
            AdsManager::In->ShowRewardedVideo(VideoType::Drone);
        }
    });
    panel->SetActive(false);

    auto* game = Need("Game")->GetComponent<GameManager>();
    // A missing component is a mistake in the set-up code, so it raises a logic_error, unlike the
    // runtime_error used for a bad number in the values file.
    if (game == nullptr) {
        throw std::logic_error("scene set-up: \"Game\" has no GameManager");
    }
    game->panelDron = panel;
    auto* uiManager = Need("UIManager")->GetComponent<UIManager>();
    if (uiManager == nullptr) {
        throw std::logic_error("scene set-up: \"UIManager\" has no UIManager");
    }
    uiManager->panels.push_back(panel);
}

}  // namespace

std::filesystem::path DroneValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "drone.json";
}

void BuildDroneScene(Scene& scene, const SceneValues& values) {
    DroneBuilder(scene, values).Build();
}

}  // namespace quillow
