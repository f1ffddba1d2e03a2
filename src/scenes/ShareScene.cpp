/*
 * Adds the rating and sharing parts to a world scene whose canvas, rating panel, share drone and
 * UIManager already exist. Build creates one root object holding the Share and ShareReward
 * components, and three steps then fill in the rating prompt, the share offer and the reward
 * panel. The drone and the UIManager are linked last. The builder lives only for the call, so
 * click listeners hold pointers to scene objects, not to the builder. A missing object or a bad
 * value throws, and nothing already added is taken back.
 */
#include "scenes/ShareScene.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "farm/Drone.h"
#include "panels/UIManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "services/RateMe.h"
#include "services/Share.h"
#include "services/ShareReward.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {

const Color kBrown = Color::Rgba(96, 60, 28);
const Color kGold = Color::Rgba(255, 196, 30);

class ShareBuilder : public ScenePartBuilder {
  public:
    ShareBuilder(Scene& scene, const SceneValues& values) : ScenePartBuilder(scene, values) {}

    void Build();

  private:
    // Remembers each new panel in panels_, which Build hands to the UIManager in one go.
    GameObject* Panel(const std::string& name, LayoutRect windowRect, GameObject** window) {
        GameObject* panel = ModalPanel(canvas_, name, windowRect, window);
        panels_.push_back(panel);
        return panel;
    }
    Button* Control(GameObject* parent, const std::string& name, const std::string& sprite,
                    LayoutRect rect, const std::string& text) {
        GameObject* o = Make(name, parent, rect);
        Button* button = AddButton(o, sprite);
        AddText(Make("Label", o, {{0.0f, 0.0f}, rect.size}), text, 56.0f);
        return button;
    }

    void BuildRating();
    void BuildShare();
    void BuildShareReward();

    GameObject* canvas_ = nullptr;
    Share* share_ = nullptr;
    ShareReward* reward_ = nullptr;
    std::vector<GameObject*> panels_;
};

// The components come first because the later steps write into share_ and reward_. The UIManager
// comes last because panels_ is only complete after BuildShare and BuildShareReward; the rating
// panel is looked up, not made here, so it is not added to the list.
void ShareBuilder::Build() {
    canvas_ = Need("Canvas");
    GameObject* root = Make("Share", nullptr);
    share_ = root->AddComponent<Share>();
    reward_ = root->AddComponent<ShareReward>();
    share_->shareRewardScript = reward_;
    share_->MessageToShare = v_.String("/share/MessageToShare");
    share_->linkToPlayMarket = v_.String("/share/linkToPlayMarket");
    BuildRating();
    BuildShare();
    BuildShareReward();
    NeedOn<Drone>("DroneShare", "Drone")->share = share_;
    UIManager* uiManager = NeedOn<UIManager>("UIManager", "UIManager");
    uiManager->panels.insert(uiManager->panels.end(), panels_.begin(), panels_.end());
}

void ShareBuilder::BuildRating() {
    RateMe* rateMe = NeedOn<RateMe>("RateMe", "RateMe");
    const std::vector<std::string> links = v_.Strings("/rate/testRateLinks");
    // The copy below overwrites the array in place and does no bounds check of its own: a longer
    // list would run past its end and a shorter one would leave old links in the last places.
    if (links.size() != rateMe->testRateLinks.size()) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /rate/testRateLinks: needs five store addresses");
    }
    std::copy(links.begin(), links.end(), rateMe->testRateLinks.begin());

    GameObject* panel = Need("PanelRateMe");
    GameObject* window = Need("PanelRateMe/Window");
    Button* rate = Control(window, "ButtonRate", "btn_green", Rect("rateButton"), "RATE");
    rate->AddListener([rateMe, panel] {
        PlayIfHeard(Sounds::ButtonClick);
        rateMe->OnClick_Rate();
        panel->SetActive(false);
    });
    for (const auto& [name, key] :
         {std::pair{"ButtonLater", "laterButton"}, std::pair{"ButtonNever", "neverButton"}}) {
        GameObject* control = Need(std::string("PanelRateMe/Window/") + name);
        const LayoutRect rect = Rect(key);
        control->localPosition = rect.position;
        control->size = rect.size;
        for (const auto& child : control->children()) {
            child->size = rect.size;
        }
    }
    // The window shrinks round its contents, which keep their places on the screen.
    const LayoutRect windowRect = Rect("rateWindow");
    // Children are placed relative to the window, so moving it by `shift` needs the opposite move
    // in each child. With the window going from y 0 to y 100, a child at 50 becomes -50 and still
    // sits at 50 in the panel. The three controls placed above are shifted too, so their layout
    // entries are measured from the window's old centre.
    const Vec2 shift = windowRect.position - window->localPosition;
    window->localPosition = windowRect.position;
    window->size = windowRect.size;
    for (const auto& child : window->children()) {
        child->localPosition = child->localPosition - shift;
    }
    GameObject* never = Need("PanelRateMe/Window/ButtonNever");
    // The refusal for good is the quiet choice.
    never->GetComponent<Image>()->sprite = "btn_grey";
    Button* neverButton = never->GetComponent<Button>();
    neverButton->normalSprite = neverButton->pressedSprite = "btn_grey";
    neverButton->AddListener([] { PlayIfHeard(Sounds::ButtonClick); });
}

void ShareBuilder::BuildShare() {
    GameObject* window = nullptr;
    GameObject* panel = Panel("PanelShare", Rect("shareWindow"), &window);
    share_->sharePanel = panel;
    AddText(Make("Title", window, Rect("shareTitle")), "SHARE YOUR FARM", 56.0f, kBrown);
    Button* close = AddButton(Make("Close", window, Rect("shareClose")), "close");
    close->AddListener([panel] {
        PlayIfHeard(Sounds::ClosePanel);
        panel->SetActive(false);
    });
    AddImage(Make("Frame", window, Rect("screenshotFrame")), "")->color =
        Color::Rgba(255, 255, 255);
    // Shown where no screenshot could be loaded.
    AddImage(Make("NoScreenshot", window, Rect("screenshot")), "")->color =
        Color::Rgba(200, 214, 224);
    // Has the same rectangle as the grey backing and is created after it, so it covers the backing
    // once enabled. Until then the backing shows.
    Image* shot = AddImage(Make("screenshotImg", window, Rect("screenshot")), "");
    shot->preserveAspect = true;
    shot->SetEnabled(false);
    share_->screenshotImg = shot;
    share_->descriptionText =
        AddText(Make("descriptionText", window, Rect("shareDescription")), "", 42.0f, kBrown);
    Button* button = Control(window, "ButtonShare", "btn_green", Rect("shareButton"), "SHARE");
    // Copied to a local so the listener captures the component itself; using share_ there would
    // capture the builder, which is gone by the first click.
    Share* share = share_;
    button->AddListener([share] {
        PlayIfHeard(Sounds::ButtonClick);
        share->OnClick_Share();
    });
}

void ShareBuilder::BuildShareReward() {
    GameObject* window = nullptr;
    GameObject* panel = Panel("PanelShareReward", Rect("rewardWindow"), &window);
    reward_->rewardPanel = panel;
    AddText(Make("Title", window, Rect("rewardTitle")), "THANKS FOR SHARING!", 56.0f, kBrown);
    AddImage(Make("CoinStack", window, Rect("rewardCoins")), "coin_stack");
    reward_->rewardText =
        AddText(Make("rewardText", window, Rect("rewardAmount")), "0", 96.0f, kGold);
    Button* take = Control(window, "ButtonGetReward", "btn_green", Rect("rewardButton"), "COLLECT");
    ShareReward* reward = reward_;
    // The panel is hidden before the reward is taken, so anything OnClick_GetReward shows comes up
    // afterwards and is not closed by this listener.
    take->AddListener([reward, panel] {
        panel->SetActive(false);
        reward->OnClick_GetReward();
    });
}

}  // namespace

std::filesystem::path ShareValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "share.json";
}

void BuildShareScene(Scene& scene, const SceneValues& values) {
    ShareBuilder(scene, values).Build();
}

}  // namespace quillow
