#include "scenes/TutorialScene.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UIUpdateBehavior.h"
#include "panels/HintMotion.h"
#include "panels/QuillowTutorial.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"

namespace quillow {

namespace {

const Color kWhite{};
const Color kBrown = Color::Rgba(96, 60, 28);
const Color kSlate = Color::Rgba(62, 86, 112);
const Color kGreen = Color::Rgba(46, 125, 37);

class TutorialBuilder {
  public:
    TutorialBuilder(Scene& scene, const SceneValues& values) : scene_(scene), v_(values) {}

    void Build();

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::logic_error("scene set-up: " + what);
    }
    GameObject* Need(const std::string& path) const {
        GameObject* o = scene_.Find(path);
        if (o == nullptr) {
            Fail("the world scene has no object \"" + path + "\"");
        }
        return o;
    }
    GameObject* Make(const std::string& name, GameObject* parent, LayoutRect rect = {}) {
        return MakeObject(scene_, name, parent, rect);
    }
    LayoutRect Rect(const std::string& key) const { return v_.Rect("/layout/" + key); }
    Vec2 Point(const std::string& key) const {
        const std::vector<double> xy = v_.Numbers("/layout/" + key);
        if (xy.size() != 2) {
            throw std::runtime_error("scene values: " + v_.file().string() + ": /layout/" + key +
                                     ": needs [x, y]");
        }
        return {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
    }
    std::string Text(const std::string& key) const { return v_.String("/texts/" + key); }
    // A moving pointer under `parent`, its fingertip travelling as the values say.
    HintMotion* Hand(GameObject* parent, const std::string& from, const std::string& to,
                     const std::string& seconds, bool swipe);

    GameObject* BuildWelcome();
    GameObject* BuildSwipe();
    GameObject* BuildUpgrade(GameObject* target);

    Scene& scene_;
    const SceneValues& v_;
    GameObject* canvas_ = nullptr;
};

HintMotion* TutorialBuilder::Hand(GameObject* parent, const std::string& from,
                                  const std::string& to, const std::string& seconds, bool swipe) {
    LayoutRect rect = Rect("hand");
    GameObject* hand = Make("Hand", parent, rect);
    auto* motion = hand->AddComponent<HintMotion>();
    motion->from = Point(from);
    motion->to = Point(to);
    const std::vector<double> timing = v_.Numbers("/layout/" + seconds);
    if (timing.size() != 2 || !(timing[0] > 0.0) || !(timing[1] >= 0.0)) {
        throw std::runtime_error("scene values: " + v_.file().string() + ": /layout/" + seconds +
                                 ": needs [move seconds above 0, rest seconds 0 or more]");
    }
    motion->moveSeconds = static_cast<float>(timing[0]);
    motion->restSeconds = static_cast<float>(timing[1]);
    hand->localPosition = motion->from;
    if (swipe) {
        motion->fade = true;
        motion->group = hand->AddComponent<CanvasGroup>();
        motion->group->blocksRaycasts = false;
        AddImage(Make("Trail", hand, Rect("trail")), "swipe_trail");
    } else {
        motion->pingPong = true;
    }
    // The pointer draws over its own trail.
    AddImage(Make("Pointer", hand, {{0.0f, 0.0f}, rect.size}), "hand");
    return motion;
}

GameObject* TutorialBuilder::BuildWelcome() {
    GameObject* card = Make("TutorialWelcome", canvas_, Rect("welcome"));
    AddImage(card, "hint_card");
    AddText(Make("Title", card, Rect("welcomeTitle")), Text("welcomeTitle"), 46.0f, kWhite);
    AddImage(Make("Farmer", card, Rect("welcomeFarmer")), "worker0");
    AddText(Make("Body", card, Rect("welcomeBody")), Text("welcomeBody"), 40.0f, kBrown);
    AddText(Make("Tap", card, Rect("welcomeTap")), Text("welcomeTap"), 32.0f, kGreen);
    return card;
}

GameObject* TutorialBuilder::BuildSwipe() {
    GameObject* hint = Make("TutorialSwipe", canvas_);
    GameObject* bubble = Make("Bubble", hint, Rect("swipeBubble"));
    AddImage(bubble, "hint_bubble");
    AddText(Make("Label", bubble, Rect("swipeLabel")), Text("swipe"), 44.0f, kSlate);
    Hand(hint, "swipeFrom", "swipeTo", "swipeSeconds", true);
    return hint;
}

GameObject* TutorialBuilder::BuildUpgrade(GameObject* target) {
    GameObject* hint = Make("TutorialUpgrade", canvas_);
    GameObject* ribbon = Make("Ribbon", hint, Rect("upgradeRibbon"));
    AddImage(ribbon, "banner");
    AddText(Make("Label", ribbon, Rect("upgradeLabel")), Text("upgrade"), 52.0f, kWhite);
    // The hand taps the target control wherever the panel puts it.
    GameObject* anchor = Make("Target", hint);
    anchor->SetPosition(target->position());
    Hand(anchor, "tapFrom", "tapTo", "tapSeconds", false);
    return hint;
}

void TutorialBuilder::Build() {
    canvas_ = Need("Canvas");
    GameObject* guideObject = Need("QuillowTutorial");
    auto* guide = guideObject->GetComponent<QuillowTutorial>();
    if (guide == nullptr) {
        Fail("\"QuillowTutorial\" has no QuillowTutorial");
    }
    const std::string world = std::to_string(GameManager::currentIndexWorld);
    GameObject* target = Need(world + v_.String("/guide/upgradeTarget"));

    guide->welcomeMessage = BuildWelcome();
    guide->swipeMessage = BuildSwipe();
    guide->upgradeMessage = BuildUpgrade(target);
    for (const std::string& track : v_.Strings("/guide/upgradeControls")) {
        auto* control = Need(world + track)->GetComponent<UIUpdateBehavior>();
        if (control == nullptr) {
            Fail("\"" + world + track + "\" is not an upgrade control");
        }
        control->quillowTutorial = guide;
    }

    // Over the farm and the controls, under the first panel and everything after it.
    int at = Need("PanelBonusLvlUp")->GetSiblingIndex();
    for (GameObject* message :
         {guide->welcomeMessage, guide->swipeMessage, guide->upgradeMessage}) {
        message->SetSiblingIndex(at++);
        message->SetActive(false);
    }
}

}  // namespace

std::filesystem::path TutorialValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "tutorial.json";
}

void BuildTutorialScene(Scene& scene, const SceneValues& values) {
    TutorialBuilder(scene, values).Build();
}

}  // namespace quillow
