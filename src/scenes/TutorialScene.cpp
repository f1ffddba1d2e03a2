/*
 * Adds the tutorial messages and the shine effects to a world scene that already has its canvas,
 * guide object and controls. Build makes a welcome card, a swipe hint and an upgrade hint, hands
 * them to the QuillowTutorial component, points the upgrade controls back at it, and slips the
 * hidden hints into the canvas order below the panels. BuildShines then adds the streaks and ties
 * them to the ShiningManager and to objects that shine while shown. Wrong values throw a
 * runtime_error naming the entry, while missing scene objects throw a logic_error.
 */
#include "scenes/TutorialScene.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UIUpdateBehavior.h"
#include "panels/HintMotion.h"
#include "panels/QuillowTutorial.h"
#include "panels/ShineEffect.h"
#include "panels/ShiningManager.h"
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

class TutorialBuilder : public ScenePartBuilder {
  public:
    TutorialBuilder(Scene& scene, const SceneValues& values) : ScenePartBuilder(scene, values) {}

    void Build();

  private:
    Vec2 Point(const std::string& key) const {
        const std::vector<double> xy = v_.Numbers("/layout/" + key);
        if (xy.size() != 2) {
            throw std::runtime_error("scene values: " + v_.file().string() + ": /layout/" + key +
                                     ": needs [x, y]");
        }
        return {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
    }
    // Inside this class the name Text means this method and hides the platform's label type.
    std::string Text(const std::string& key) const { return v_.String("/texts/" + key); }
    // A moving pointer under `parent` of the size and turn at `look`, its fingertip travelling as
    // the values say.
    HintMotion* Hand(GameObject* parent, const std::string& look, const std::string& from,
                     const std::string& to, const std::string& seconds, bool swipe);

    GameObject* BuildWelcome();
    GameObject* BuildSwipe();
    GameObject* BuildUpgrade(GameObject* target);
    void BuildShines();
    // A control named in the values: a track name stands for that track's control.
    GameObject* Control(const std::string& name) const;
    [[noreturn]] void BadValue(const std::string& at, const std::string& what) const {
        throw std::runtime_error("scene values: " + v_.file().string() + ": " + at + ": " + what);
    }

    GameObject* canvas_ = nullptr;
};

// Builds the moving pointer for both hints. `look` names the rectangle and, with "Turn" added, the
// rotation, so "tapHand" also reads "tapHandTurn". The other keys name the two ends of the path
// and a pair of move and rest seconds. With `swipe` the hand fades and has a trail; without it, it
// goes back and forth.
HintMotion* TutorialBuilder::Hand(GameObject* parent, const std::string& look,
                                  const std::string& from, const std::string& to,
                                  const std::string& seconds, bool swipe) {
    LayoutRect rect = Rect(look);
    GameObject* hand = Make("Hand", parent, rect);
    hand->localRotation = static_cast<float>(v_.Number("/layout/" + look + "Turn"));
    auto* motion = hand->AddComponent<HintMotion>();
    motion->from = Point(from);
    motion->to = Point(to);
    const std::vector<double> timing = v_.Numbers("/layout/" + seconds);
    // The tests are written as negated comparisons so that a NaN fails them too.
    if (timing.size() != 2 || !(timing[0] > 0.0) || !(timing[1] >= 0.0)) {
        throw std::runtime_error("scene values: " + v_.file().string() + ": /layout/" + seconds +
                                 ": needs [move seconds above 0, rest seconds 0 or more]");
    }
    motion->moveSeconds = static_cast<float>(timing[0]);
    motion->restSeconds = static_cast<float>(timing[1]);
    // Placed at the start of the path, replacing the position from the layout rectangle, of which
    // only the size counts.
    hand->localPosition = motion->from;
    if (swipe) {
        motion->fade = true;
        // One group on the hand lets the trail and pointer fade together, and keeps the hint from
        // taking taps meant for what lies below it.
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
    AddText(Make("Tap", card, Rect("welcomeTap")), Text("welcomeTap"), 40.0f, kGreen);
    return card;
}

GameObject* TutorialBuilder::BuildSwipe() {
    GameObject* hint = Make("TutorialSwipe", canvas_);
    GameObject* bubble = Make("Bubble", hint, Rect("swipeBubble"));
    AddImage(bubble, "hint_bubble");
    AddText(Make("Label", bubble, Rect("swipeLabel")), Text("swipe"), 44.0f, kSlate);
    Hand(hint, "hand", "swipeFrom", "swipeTo", "swipeSeconds", true);
    return hint;
}

GameObject* TutorialBuilder::BuildUpgrade(GameObject* target) {
    GameObject* hint = Make("TutorialUpgrade", canvas_);
    GameObject* ribbon = Make("Ribbon", hint, Rect("upgradeRibbon"));
    AddImage(ribbon, "banner");
    AddText(Make("Label", ribbon, Rect("upgradeLabel")), Text("upgrade"), 52.0f, kWhite);
    // The hand taps the target control wherever the panel puts it.
    GameObject* anchor = Make("Target", hint);
    // Copies the target's position once, at build time, so the target must already be in its
    // place. The anchor stays under the hint and not under the target, so that it is shown and
    // hidden with the hint, and tapFrom and tapTo count from the target's position.
    anchor->SetPosition(target->position());
    Hand(anchor, "tapHand", "tapFrom", "tapTo", "tapSeconds", false);
    return hint;
}

GameObject* TutorialBuilder::Control(const std::string& name) const {
    // In world 2, "PROFIT" becomes "2PROFIT"; any other name is looked up as it stands.
    const bool track = name == "PROFIT" || name == "WORKER" || name == "FIELD";
    return Need(track ? std::to_string(GameManager::currentIndexWorld) + name : name);
}

// The order matters: the effects are added first, because the manager's slots are then filled by
// looking up the ShineEffect on each control.
void TutorialBuilder::BuildShines() {
    const float duration = static_cast<float>(v_.Number("/shines/duration"));
    const float periodicity = static_cast<float>(v_.Number("/shines/periodicity"));
    if (!(duration > 0.0f) || !(periodicity >= 0.0f)) {
        BadValue("/shines", "duration must be above 0 and periodicity 0 or more");
    }
    for (const auto& entry : v_.Value("/shines/effects")) {
        // Each contains test comes before the lookup of its key, because operator[] on a const
        // JSON object must not be given a missing key. Short-circuiting keeps that order.
        const bool ok = entry.is_object() && entry.contains("control") &&
                        entry["control"].is_string() && entry.contains("streak") &&
                        entry["streak"].is_array() && entry["streak"].size() == 2 &&
                        entry["streak"][0].is_number() && entry["streak"][1].is_number() &&
                        entry.contains("reach") && entry["reach"].is_number() &&
                        entry["reach"].get<double>() > 0.0 && entry.contains("startOnEnable") &&
                        entry["startOnEnable"].is_boolean();
        if (!ok) {
            BadValue("/shines/effects",
                     "each entry is {control, streak: [width, height], reach above 0, "
                     "startOnEnable}");
        }
        GameObject* control = Control(entry["control"].get<std::string>());
        const float reach = entry["reach"].get<float>();
        // The streak starts `reach` to the left of the control's centre: a reach of 120 puts it at
        // x -120.
        GameObject* streak = Make(
            "Shine", control,
            {{-reach, 0.0f}, {entry["streak"][0].get<float>(), entry["streak"][1].get<float>()}});
        auto* glint = streak->AddComponent<ShineStreak>();
        glint->image = AddImage(streak, "shine");
        glint->reach = reach;
        // Fully transparent to begin with, so the streak does not show before its effect runs.
        glint->image->color.a = 0.0f;
        // Added to the control with the control's own activity: a shown control may start at once.
        auto* effect = control->AddComponent<ShineEffect>();
        effect->shine = streak;
        effect->duration = duration;
        effect->periodicity = periodicity;
        effect->startOnEnable = entry["startOnEnable"].get<bool>();
    }

    auto* manager = Make("ShiningManager", nullptr)->AddComponent<ShiningManager>();
    // Ties a key under "/shines/manager/" to the two ShiningManager fields it fills, so one loop
    // checks and stores all five pairs.
    struct Slot {
        const char* name;
        ShineEffect** effect;
        bool* enabled;
    };
    const Slot slots[] = {
        {"MinionBtn", &manager->minionBtn, &manager->minionShineEnable},
        {"UpgradesBtn", &manager->upgradesBtn, &manager->upradesShineEnable},
        {"DressingRoomBtn", &manager->dressingRoomBtn, &manager->dressingRoomShineEnable},
        {"BoxIndicator", &manager->boxIndicator, &manager->boxShineEnable},
        {"WelcomeBundleBadge", &manager->welcomeBundleBadge, &manager->welcomeBundleShineEnable},
    };
    for (const Slot& slot : slots) {
        const std::string at = std::string("/shines/manager/") + slot.name;
        const nlohmann::json& pair = v_.Value(at);
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_boolean()) {
            BadValue(at, "needs [control, enabled]");
        }
        GameObject* control = Control(pair[0].get<std::string>());
        *slot.effect = control->GetComponent<ShineEffect>();
        // A control named here must already carry a ShineEffect, normally by being listed under
        // /shines/effects too.
        if (*slot.effect == nullptr) {
            Fail("\"" + control->Path() + "\" has no shine for " + slot.name);
        }
        *slot.enabled = pair[1].get<bool>();
    }

    for (const auto& pair : v_.Value("/shines/whileShown")) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
            BadValue("/shines/whileShown", "each entry is [object, shine]");
        }
        const std::string name = pair[1].get<std::string>();
        // MessageUs doubles as the mark for "no match", so it cannot be chosen in the values file:
        // its name is refused like an unknown one.
        Shine shine = Shine::MessageUs;
        for (int i = 0; i < 5; ++i) {
            if (name == ShineName(static_cast<Shine>(i))) {
                shine = static_cast<Shine>(i);
            }
        }
        if (shine == Shine::MessageUs) {
            BadValue("/shines/whileShown", "no shine named \"" + name + "\"");
        }
        Need(pair[0].get<std::string>())->AddComponent<ShineWhileShown>()->shine = shine;
    }
}

void TutorialBuilder::Build() {
    canvas_ = Need("Canvas");
    GameObject* guideObject = Need("QuillowTutorial");
    auto* guide = guideObject->GetComponent<QuillowTutorial>();
    if (guide == nullptr) {
        Fail("\"QuillowTutorial\" has no QuillowTutorial");
    }
    // World objects carry the world's number in front of their name, so world 1 with the target
    // "WORKER" gives "1WORKER". GameManager::currentIndexWorld must hold the world being built
    // before this runs.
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
    // Each message takes the panel's place and pushes it one further. With the panel at index 12,
    // the messages land at 12, 13 and 14 and the panel moves to 15. This relies on the messages
    // having been created after the panel, at the end of the canvas.
    for (GameObject* message :
         {guide->welcomeMessage, guide->swipeMessage, guide->upgradeMessage}) {
        message->SetSiblingIndex(at++);
        message->SetActive(false);
    }
    BuildShines();
}

}  // namespace

std::filesystem::path TutorialValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "tutorial.json";
}

void BuildTutorialScene(Scene& scene, const SceneValues& values) {
    TutorialBuilder(scene, values).Build();
}

}  // namespace quillow
