/*
 * Builds the booster part of a finished world scene: adverts and music, the booster buttons with
 * their timers, the banner, and the speed-up control with its frenzy effects. One builder runs
 * these steps in a fixed order, because the adverts manager made first is captured by the button
 * listeners made later, and the upgrade panel's place in the canvas decides where the new canvas
 * children go. Numbers, layout and most texts come from the scene values. A missing object or a
 * bad value throws a runtime_error, so set-up stops part-way and leaves in the scene what was
 * already added.
 */
#include "scenes/BoostersScene.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "ads/AdMediationManager.h"
#include "ads/AdsManager.h"
#include "boosters/BoosterGrow.h"
#include "boosters/BoosterProfit.h"
#include "boosters/BoosterSpeed.h"
#include "boosters/BoosterTruckSpeed.h"
#include "boosters/BoostersManager.h"
#include "boosters/FrenzyEffect.h"
#include "boosters/HurryHint.h"
#include "boosters/InfoAnimationBooster.h"
#include "boosters/LinkOnBooster.h"
#include "boosters/OtherUpdateBehaviorUpSpeed.h"
#include "boosters/Timer.h"
#include "core/GameManager.h"
#include "farm/SetupWorld.h"
#include "panels/QuillowTutorial.h"
#include "panels/UIGetBonusCoins.h"
#include "persistence/TimeBoostOffline.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "services/AudioSource.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {

const Color kGold = Color::Rgba(255, 210, 60);
const Color kEffectRing = Color::Rgba(70, 80, 110);
const Color kLabelBack = Color::Rgba(70, 40, 20, 215);
const Color kHintText = Color::Rgba(62, 76, 92);

// Lives only for the one Build() call, while the objects it makes stay in the scene. Listeners
// therefore capture pointers to scene objects and never the builder itself.
class BoostersBuilder {
  public:
    BoostersBuilder(Scene& scene, const SceneValues& values) : scene_(scene), v_(values) {}

    void Build();

  private:
    // Reports something the world scene lacks, under "scene set-up"; bad numbers in the values
    // file are thrown under "scene values" instead. Being noreturn, it lets callers use the
    // checked pointer straight after the test.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("scene set-up: " + v_.file().string() + ": " + what);
    }
    GameObject& Require(const std::string& path) const {
        GameObject* o = scene_.Find(path);
        if (o == nullptr) {
            Fail("the world scene has no \"" + path + "\"");
        }
        return *o;
    }
    GameObject* Make(const std::string& name, GameObject* parent, LayoutRect rect = {}) {
        return MakeObject(scene_, name, parent, rect);
    }
    // A canvas child drawn over the farm and the HUD but under every panel.
    GameObject* MakeHud(const std::string& name, LayoutRect rect) {
        GameObject* o = Make(name, canvas_, rect);
        // Each call takes the next place, so these children keep the order they are made in: with
        // the upgrade panel at index 5 the first goes to 6 and the second to 7.
        o->SetSiblingIndex(++hudIndex_);
        return o;
    }
    // Keys are relative to the layout section: "booster" reads /layout/booster.
    LayoutRect Rect(const std::string& key) const { return v_.Rect("/layout/" + key); }

    void BuildAds();
    void BindBonusPanel(const std::string& panel, const std::string& purpose,
                        UIGetBonusCoins** slot);
    void BindTimeBoost();
    // Makes one booster: a canvas object holding the Timer, the Kind and the link between them,
    // with the visible parts built beneath it by BuildButton. The Kind's type must have `button`
    // and `fireworks` members and be assignable to Timer's `booster`. The new object is handed
    // back through `object`, the component as the result.
    template <typename Kind>
    Kind* AddBooster(const std::string& name, const std::string& at, GameObject** object) {
        GameObject* o = MakeHud(name, Rect("booster"));
        auto* timer = o->AddComponent<Timer>();
        auto* kind = o->AddComponent<Kind>();
        kind->button = o;
        timer->booster = kind;
        BuildButton(o, timer, at);
        // Must follow BuildButton, which points fireworks_ at the particle system it has just
        // made; taken earlier, it would be the previous booster's, or null for the first.
        kind->fireworks = fireworks_;
        o->AddComponent<LinkOnBooster>()->booster = timer;
        // Switched off last, once all its parts are in place, so a booster starts hidden.
        o->SetActive(false);
        *object = o;
        return kind;
    }
    void BuildButton(GameObject* o, Timer* timer, const std::string& at);
    void BuildBoosters();
    void BuildBanner();
    void BuildSpeedUpAndFrenzy();

    Scene& scene_;
    const SceneValues& v_;
    GameObject* canvas_ = nullptr;
    int hudIndex_ = 0;
    AdsManager* ads_ = nullptr;
    ParticleSystem* fireworks_ = nullptr;
};

void BoostersBuilder::Build() {
    canvas_ = &Require("Canvas");
    GameObject& upgrades = Require("UpgradePanel");
    // A sibling index only means something among children of the same parent, so the panel's index
    // can place canvas children only if the canvas is its direct parent.
    if (upgrades.parent() != canvas_) {
        Fail("the upgrade panel must sit right under the canvas");
    }
    hudIndex_ = upgrades.GetSiblingIndex();
    // Has to come before the boosters: BuildButton copies ads_ into its listeners, and would copy
    // a null pointer if the manager did not exist yet.
    BuildAds();
    BuildBoosters();
    BuildBanner();
    BuildSpeedUpAndFrenzy();
}

void BoostersBuilder::BuildAds() {
    GameObject* music = Make("Music", nullptr);
    auto* source = music->AddComponent<AudioSource>();
    source->source = 1;
    source->clip = v_.String("/music/clip");
    source->loop = true;
    source->playOnAwake = true;
    source->SetVolume(static_cast<float>(v_.Number("/music/volume")));

    auto* adapter = Make("AdMediationManager", nullptr)->AddComponent<AdMediationManager>();
    adapter->musicAudioSource = source;
    adapter->androidAppKey = v_.String("/ads/androidAppKey");
    if (!AdMediationManager::IsValidAppKey(adapter->androidAppKey)) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /ads/androidAppKey: needs 8 lower-case hexadecimal characters");
    }

    ads_ = Make("AdsManager", nullptr)->AddComponent<AdsManager>();
    ads_->closeGraceSeconds = static_cast<float>(v_.Number("/ads/closeGraceSeconds"));
    // Written as a negated comparison so that NaN is refused along with negative numbers; zero is
    // accepted.
    if (!(ads_->closeGraceSeconds >= 0.0f)) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /ads/closeGraceSeconds: must be 0 or more");
    }
    BindBonusPanel("PanelBonusLvlUp", "LevelUp", &ads_->levelUp);
    BindBonusPanel("PanelOfflineEarnings", "OfflineEarnings", &ads_->offlineEarnings);
    BindTimeBoost();
}

// Finds the panel's bonus component, stores it in the manager's `slot`, and makes the panel's
// video button ask for a rewarded video under `purpose`. A missing panel, component or button is
// an error.
void BoostersBuilder::BindBonusPanel(const std::string& panel, const std::string& purpose,
                                     UIGetBonusCoins** slot) {
    GameObject& o = Require(panel);
    *slot = o.GetComponent<UIGetBonusCoins>();
    if (*slot == nullptr) {
        Fail("\"" + panel + "\" has no bonus-coin component");
    }
    GameObject* control = o.FindDescendant("buttonAdsCollect");
    Button* button = control != nullptr ? control->GetComponent<Button>() : nullptr;
    if (button == nullptr) {
        Fail("\"" + panel + "\" has no video control buttonAdsCollect");
    }
    // Drops listeners already on the button, so that a tap runs only the one added below.
    button->onClick.clear();
    // A local copy lets the lambda hold the manager's pointer; using ads_ directly would capture
    // the builder, which is gone by the time a player taps. `purpose` is copied for the same
    // reason.
    AdsManager* ads = ads_;
    button->AddListener([ads, purpose] { ads->OnClick_ShowRewardedVideo(purpose); });
}

void BoostersBuilder::BindTimeBoost() {
    auto* boost = scene_.FindObjectOfType<TimeBoostOffline>();
    if (boost == nullptr || boost->buttonBoost == nullptr) {
        Fail("the world scene has no offline time boost with its video control");
    }
    // Replaces the button's listeners as the bonus panels do, but the tap goes to the boost itself
    // and not to the adverts manager.
    boost->buttonBoost->onClick.clear();
    boost->buttonBoost->AddListener([boost] { boost->UpSpeedBoost(); });
}

// Fills in the Timer's images, texts and durations for one booster, reading its sprite and times
// under `at`, for example /boosters/kinds/0/effectDuration. The tap target is the Face child, not
// `o`, and the rings and badge are children of that face.
void BoostersBuilder::BuildButton(GameObject* o, Timer* timer, const std::string& at) {
    const Vec2 size = Rect("booster").size;
    GameObject* ray = Make("Ray", o, Rect("boosterRay"));
    timer->RayImage = AddImage(ray, "ray");
    ray->AddComponent<Animator>()->Play("Spin");

    GameObject* face = Make("Face", o, {{0.0f, 0.0f}, size});
    timer->buttonImage = AddImage(face, v_.String(at + "/sprite"), true);
    auto* button = face->AddComponent<Button>();
    timer->GrowButton = face->AddComponent<Animator>();
    timer->GrowButton->Play("Pulse");
    AdsManager* ads = ads_;
    button->AddListener([timer, ads] {
        // The booster is selected before the video is asked for, because the request carries only
        // the shared purpose "ReloadBoosters" and does not say which booster was tapped.
        timer->SetSelectedBooster();
        ads->OnClick_ShowRewardedVideo("ReloadBoosters");
    });

    // Both rings cover the face at the same size, and each has its own radial fill, so the Timer
    // can hold the effect's time and the offer's time apart.
    timer->blackCircleFillBar = AddImage(Make("EffectRing", face, {{0.0f, 0.0f}, size}), "ring");
    timer->blackCircleFillBar->color = kEffectRing;
    timer->blackCircleFillBar->fillMethod = FillMethod::Radial360;
    timer->circleFillBar = AddImage(Make("OfferRing", face, {{0.0f, 0.0f}, size}), "ring");
    timer->circleFillBar->fillMethod = FillMethod::Radial360;
    timer->advertisingBadge = AddImage(Make("Badge", face, Rect("boosterBadge")), "badge_video");

    timer->timerText = AddText(Make("timerText", o, Rect("boosterText")), "", 40.0f);

    GameObject* sparks = Make("Fireworks", o, {{0.0f, 0.0f}, size});
    // Overwritten on each call; AddBooster reads it right after this method returns.
    fireworks_ = sparks->AddComponent<ParticleSystem>();
    fireworks_->color = kGold;
    fireworks_->burst = 24;
    fireworks_->rate = 10.0f;
    fireworks_->lifetime = 1.0f;
    fireworks_->speed = 260.0f;
    fireworks_->particleSize = 30.0f;
    sparks->SetActive(false);

    timer->durationPossibleActivation =
        static_cast<float>(v_.Number(at + "/durationPossibleActivation"));
    timer->effectDuration = static_cast<float>(v_.Number(at + "/effectDuration"));
    // Zero is refused here, unlike the booster frequency, and the negated form also catches NaN.
    if (!(timer->durationPossibleActivation > 0.0f) || !(timer->effectDuration > 0.0f)) {
        throw std::runtime_error("scene values: " + v_.file().string() + ": " + at +
                                 ": the offer window and the effect must last more than 0 s");
    }
}

void BoostersBuilder::BuildBoosters() {
    auto* manager = Make("BoostersManager", nullptr)->AddComponent<BoostersManager>();
    manager->frequency = static_cast<float>(v_.Number("/boosters/frequency"));
    if (!(manager->frequency >= 0.0f)) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /boosters/frequency: must be 0 or more");
    }
    // Checked before any entry is read, so that indexes 0, 1 and 2 below exist both in the values
    // and in the manager's array. The order matters: entry 0 is Profit, 1 Speed and 2 Grow.
    if (v_.Count("/boosters/kinds") != manager->buttonsBoosters.size()) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /boosters/kinds: needs one entry per booster type (Profit, "
                                 "Speed, Grow)");
    }
    AddBooster<BoosterProfit>("BoosterProfit", "/boosters/kinds/0", &manager->buttonsBoosters[0]);
    AddBooster<BoosterSpeed>("BoosterSpeed", "/boosters/kinds/1", &manager->buttonsBoosters[1]);
    AddBooster<BoosterGrow>("BoosterGrow", "/boosters/kinds/2", &manager->buttonsBoosters[2]);

    // Only receives AddBooster's result: the truck booster is built like the others but gets no
    // slot in the manager's array.
    GameObject* truck = nullptr;
    // Its wheels are the farm truck's, bound where the truck is built.
    AddBooster<BoosterTruckSpeed>("BoosterTruck", "/boosters/truck", &truck);
}

// The component sits on InfoBooster while everything visible hangs under Background. Switching off
// Background at the end hides the banner and leaves the component's own object active.
void BoostersBuilder::BuildBanner() {
    GameObject* info = MakeHud("InfoBooster", {});
    auto* banner = info->AddComponent<InfoAnimationBooster>();
    GameObject* background = Make("Background", info, Rect("banner"));
    banner->Background = AddImage(background, "banner");
    GameObject* ray = Make("ray", background, Rect("bannerRay"));
    AddImage(ray, "ray");
    ray->AddComponent<Animator>()->Play("Spin");
    ray->SetActive(false);
    banner->ray = ray;
    banner->iconBooster = Make("iconBooster", background, Rect("bannerIcon"));
    AddImage(banner->iconBooster, "");
    // Zero scale keeps the icon invisible even when the background is shown, until something
    // scales it up.
    banner->iconBooster->localScale = {0.0f, 0.0f};
    banner->textLeft = AddText(Make("textLeft", background, Rect("bannerTextLeft")), "", 60.0f);
    banner->textRight = AddText(Make("textRight", background, Rect("bannerTextRight")),
                                v_.String("/banner/textRight"), 40.0f);
    if (v_.Count("/banner/types") != kBoosterTypeNames.size()) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /banner/types: needs one entry per booster type");
    }
    // Rows are added in the order of kBoosterTypeNames, so a row's index in typeBooster is its
    // booster type; reordering the values file would mix up texts and icons.
    for (size_t i = 0; i < kBoosterTypeNames.size(); ++i) {
        const std::string at = "/banner/types/" + std::to_string(i);
        banner->typeBooster.push_back({v_.String(at + "/textLeft"), v_.String(at + "/imageBooster"),
                                       v_.HexColor(at + "/backgound")});
    }
    background->SetActive(false);
}

void BoostersBuilder::BuildSpeedUpAndFrenzy() {
    // Reuses the scene's camera and any bloom or blur already on it, adding just what is absent,
    // so there is no second copy of an effect. Existing effects still get their settings replaced
    // and are switched off.
    Camera* camera = scene_.FindObjectOfType<Camera>();
    if (camera == nullptr) {
        camera = Make("Main Camera", nullptr)->AddComponent<Camera>();
    }
    GameObject* eye = camera->gameObject;
    auto* bloom = eye->GetComponent<BloomOptimized>();
    if (bloom == nullptr) {
        bloom = eye->AddComponent<BloomOptimized>();
    }
    bloom->threshold = static_cast<float>(v_.Number("/frenzy/bloomThreshold"));
    bloom->intensity = static_cast<float>(v_.Number("/frenzy/bloomIntensity"));
    bloom->SetEnabled(false);
    auto* blur = eye->GetComponent<BlurOptimized>();
    if (blur == nullptr) {
        blur = eye->AddComponent<BlurOptimized>();
    }
    blur->blurSize = static_cast<float>(v_.Number("/frenzy/blurSize"));
    blur->blurIterations = v_.Int("/frenzy/blurIterations");
    blur->SetEnabled(false);
    Make("FrenzyEffect", nullptr)->AddComponent<FrenzyEffect>();

    auto* setupWorld = scene_.FindObjectOfType<SetupWorld>();
    if (setupWorld == nullptr) {
        Fail("the world scene has no worker spawner (SetupWorld)");
    }
    // Beside the spawner, so that the speed-up reaches its workers.
    auto* upSpeed = setupWorld->gameObject->AddComponent<OtherUpdateBehaviorUpSpeed>();

    const float seconds = static_cast<float>(v_.Number("/frenzy/seconds"));
    GameObject* control = MakeHud("ButtonSpeedUp", Rect("speedUp"));
    AddImage(control, "btn_round", true);
    auto* button = control->AddComponent<Button>();
    // The same sprite for both states, so pressing does not swap the picture.
    button->normalSprite = button->pressedSprite = "btn_round";
    const Vec2 size = Rect("speedUp").size;
    // The icon takes 60% of the control each way: a control 150 wide gets an icon 90 wide.
    AddImage(Make("Icon", control, {{0.0f, 4.0f}, {size.x * 0.6f, size.y * 0.6f}}), "icon_worker");
    // The control hugs the screen's edge; its label leans inwards so that it stays whole, on a dark
    // pill that keeps it readable in the frenzy's glow.
    const LayoutRect labelRect = Rect("speedUpLabel");
    // Made before the label, so that the pill lies behind the text.
    AddImage(Make("LabelBack", control, labelRect), "btn_round")->color = kLabelBack;
    AddText(Make("Label", control, labelRect), "HURRY!", 40.0f);
    auto* hurry = control->AddComponent<HurryHint>();
    hurry->pulse = control->AddComponent<Animator>();
    // May be null: a scene without the tutorial is accepted here, whereas one without the worker
    // spawner is refused above.
    hurry->guide = scene_.FindObjectOfType<QuillowTutorial>();
    const LayoutRect hintRect = Rect("speedUpHint");
    hurry->hint = Make("Hint", control, hintRect);
    // The bubble hangs under the control, so its tail is turned to point up at it.
    GameObject* bubble = Make("Bubble", hurry->hint, {{0.0f, 0.0f}, hintRect.size});
    bubble->localRotation = 180.0f;
    AddImage(bubble, "hint_bubble");
    AddText(Make("Label", hurry->hint, {{0.0f, -8.0f}, hintRect.size}), v_.String("/frenzy/hint"),
            40.0f, kHintText);
    hurry->hint->AddComponent<Animator>()->currentState = "Float";
    hurry->hint->SetActive(false);
    // Each tap counts a speed-up for every worker and lights the frenzy for a few seconds more.
    auto pending = std::make_shared<TweenPtr>();
    button->AddListener([upSpeed, control, seconds, pending, hurry] {
        upSpeed->BoostWorkers();
        hurry->Used();
        if (SoundManager::Instance != nullptr) {
            SoundManager::Instance->PlaySound(Sounds::AccelerationWorkers);
        }
        FrenzyEffect* frenzy = FrenzyEffect::Instance;
        if (frenzy == nullptr) {
            return;
        }
        frenzy->Enable();
        // Restarts the countdown instead of adding to it. With 5 seconds set, taps at 0 and 3 end
        // the frenzy at 8; without the kill, the first tap's call would end it at 5.
        if (*pending) {
            (*pending)->Kill();
        }
        *pending = upSpeed->Tweens().DelayedCall(control, seconds, [hurry] {
            hurry->Rested();
            // Looked up again and not captured, since the effect may have gone during the delay.
            if (FrenzyEffect::Instance != nullptr) {
                FrenzyEffect::Instance->Disable();
            }
        });
    });
}

}  // namespace

// For a data folder "data" this gives data/scenes/boosters.json; the file is not opened or checked
// here.
std::filesystem::path BoostersValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "boosters.json";
}

// Needs a scene that already has the canvas, the panels and the worker spawner. Run it once per
// scene: a second run would add another set of managers and buttons.
void BuildBoostersScene(Scene& scene, const SceneValues& values) {
    BoostersBuilder(scene, values).Build();
}

}  // namespace quillow
