/*
 * Adds the reward and world-travel parts to an already built world scene: it finds existing
 * objects by path, makes new ones from layout values, and wires components and taps together.
 * BuildRewardsPart loads the rewards values and runs RewardsBuilder once. Build then calls its
 * steps in order, and they hand results on through members such as systemWorlds_, effects_,
 * prestigeControl_ and panels_. Two value sets are in play: v_ is the rewards file and w_ the
 * world file. A missing requirement or a bad value ends the build with an exception, after earlier
 * steps have already changed the scene.
 */
#include "scenes/RewardsScene.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Lvl.h"
#include "core/NextWorldCaption.h"
#include "core/RewardPrestigePanel.h"
#include "core/SystemWorlds.h"
#include "core/UIChoiceFactory.h"
#include "core/UIStarsLvlUp.h"
#include "feedback/Effects.h"
#include "feedback/GameAnims.h"
#include "panels/LevelLock.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "panels/UIGetBonusCoins.h"
#include "panels/UIManager.h"
#include "persistence/SaveManager.h"
#include "persistence/TimeBoostOffline.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "scenes/WorldScenes.h"
#include "services/SoundManager.h"

namespace quillow {

namespace {

const Color kGold = Color::Rgba(255, 220, 70);
const Color kBrown = Color::Rgba(96, 60, 28);
const Color kCard = Color::Rgba(227, 238, 246);
const Color kCardHere = Color::Rgba(255, 234, 160);
const Color kPrestigePurple = Color::Rgba(122, 63, 214);
// Dark enough for 4.5 : 1 on the panel.
const Color kPaidWindow = Color::Rgba(176, 74, 20);

// Lives for a single Build call. The listeners it hands to buttons therefore capture object or
// component pointers and never `this`, which would dangle as soon as the build is over.
class RewardsBuilder : public ScenePartBuilder {
  public:
    RewardsBuilder(Scene& scene, int world, const SceneValues& worldValues,
                   const SceneValues& values)
        : ScenePartBuilder(scene, values), world_(world), w_(worldValues) {}

    void Build();

  private:
    // Shared by the rays of the offline, reward and prestige panels, so a change to this state
    // turns all three differently.
    static void Spin(GameObject* o) {
        auto* animator = o->AddComponent<Animator>();
        animator->currentState = "Spin";
    }
    // A hidden full-screen panel: a dim that takes every tap, and a window in the middle.
    GameObject* Panel(const std::string& name, LayoutRect windowRect, GameObject** window) {
        return ModalPanel(canvas_, name, windowRect, window);
    }
    // A round top-bar control placed in the row right after `after`, so it stays under the panels.
    Button* TopBarControl(const std::string& name, GameObject* after, LayoutRect rect,
                          const std::string& icon) {
        GameObject* o = Make(name, canvas_, rect);
        o->SetSiblingIndex(after->GetSiblingIndex() + 1);
        Button* button = AddButton(o, "btn_round");
        // The icon takes 62 percent of the control in both directions, so a control 150 wide
        // carries an icon 93 wide.
        AddImage(Make("Icon", o, {{0.0f, 4.0f}, {rect.size.x * 0.62f, rect.size.y * 0.62f}}), icon);
        return button;
    }
    // The camera at a video control's left end; the control's label moves right to clear it.
    void VideoIcon(GameObject* control) {
        // Moves the direct children that carry a Text, so the label must exist before this call. A
        // second call on the same control would move it another 36 and add a second camera.
        for (const auto& child : control->children()) {
            if (child->GetComponent<Text>() != nullptr) {
                child->localPosition.x += 36.0f;
            }
        }
        // Positions count from the parent's centre, so minus half the width is the left edge. On a
        // control 400 wide the camera's centre is at -200 + 62 = -138, and it spans -176 to -100.
        AddImage(
            Make("icon_video", control, {{-control->size.x * 0.5f + 62.0f, 4.0f}, {76.0f, 76.0f}}),
            "icon_video");
    }

    // A text of the scene values that must hold every one of `slots`, which the game fills in.
    std::string Template(const std::string& pointer, std::initializer_list<const char*> slots) {
        // Only the presence of each slot is tested, so a text without {required} stops the build
        // with the file and pointer in the message, while a repeated or unknown slot passes.
        std::string text = v_.String(pointer);
        for (const char* slot : slots) {
            if (text.find(slot) == std::string::npos) {
                throw std::runtime_error("scene values: " + v_.file().string() + ": " + pointer +
                                         ": the text needs " + slot + ", which the game fills in");
            }
        }
        return text;
    }

    void BuildServices();
    void BuildPlusOne();
    void BuildLevelUpShow();
    void BuildOfflinePanelLook();
    void BuildRewardPanelLook();
    void BuildTimeBoost();
    void BuildTimeBoostLock(Button* open);
    void BuildWorldChooser();
    void BuildNextWorldCaption(UIChoiceFactory* chooser);
    void BuildPrestigePanel();
    void BuildCoinBurst();
    void BuildFlyLayer();

    int world_;
    // Held by reference, so the world values must outlive the builder. Only the worlds' names are
    // read from it.
    const SceneValues& w_;
    GameObject* canvas_ = nullptr;
    GameManager* game_ = nullptr;
    // Made in BuildServices and captured by the PLAY buttons, so that step has to run before
    // BuildWorldChooser.
    SystemWorlds* systemWorlds_ = nullptr;
    Effects* effects_ = nullptr;
    MoveToCoinsTopPanel* rewardPanel_ = nullptr;
    // Made in BuildWorldChooser but given its listener in BuildPrestigePanel, because the panel it
    // opens does not exist until then.
    Button* prestigeControl_ = nullptr;
    // Collects the panels made here until the end of Build, where the UI manager receives them.
    std::vector<GameObject*> panels_;
};

// The order of the steps matters. The services come before the chooser and the coin burst that use
// them, the chooser before the prestige panel that wires its control, and the reward panel's look
// before the fly layer, which reads the coin icon set there.
void RewardsBuilder::Build() {
    canvas_ = Need("Canvas");
    game_ = NeedOn<GameManager>("Game", "GameManager");
    rewardPanel_ = game_->rewardPanel;
    // Tested once here, because the later steps use rewardPanel_ without a check of their own.
    if (rewardPanel_ == nullptr) {
        throw std::logic_error("scene set-up: the game root has no rewardPanel");
    }
    BuildServices();
    BuildPlusOne();
    BuildLevelUpShow();
    BuildOfflinePanelLook();
    BuildRewardPanelLook();
    BuildTimeBoost();
    BuildWorldChooser();
    BuildPrestigePanel();
    BuildCoinBurst();
    BuildFlyLayer();
    UIManager* uiManager = NeedOn<UIManager>("UIManager", "UIManager");
    // Appended rather than assigned, so panels registered by earlier parts stay. This part adds
    // the boost, worlds and prestige panels.
    uiManager->panels.insert(uiManager->panels.end(), panels_.begin(), panels_.end());
}

void RewardsBuilder::BuildServices() {
    systemWorlds_ = Make("SystemWorlds", nullptr)->AddComponent<SystemWorlds>();
    systemWorlds_->AmountWorlds = v_.Int("/worlds/AmountWorlds");
    // The chooser's cards, pictures and lock texts all run to kWorldCount, so a different number
    // in the values is refused before anything is laid out from it.
    if (systemWorlds_->AmountWorlds != kWorldCount) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /worlds/AmountWorlds: the world chooser is laid out for " +
                                 std::to_string(kWorldCount) + " worlds");
    }
    effects_ = Make("Effects", nullptr)->AddComponent<Effects>();
}

void RewardsBuilder::BuildPlusOne() {
    GameObject* plusOne = scene_.CreateTemplate("PlusOne");
    plusOne->size = {120.0f, 70.0f};
    AddText(plusOne, "+1", 56.0f, kGold);
    game_->plusOnePrefab = plusOne;
    // The level-up control shows its plus-one when a tap raises the level.
    Button* lvlUp = NeedOn<Button>("lvlUp", "control");
    GameObject* control = lvlUp->gameObject;
    lvlUp->AddListener([control] { GameAnims::DisplayPlusOneText(control); });
}

// Extends the existing level-up window. The bar and the two side stars are new, while the middle
// star, its level text, the reward text and both collect controls are the window's own, gathered
// into one UIStarsLvlUp.
void RewardsBuilder::BuildLevelUpShow() {
    const std::string at = "PanelBonusLvlUp/Window/";
    GameObject* panel = Need("PanelBonusLvlUp");
    GameObject* window = Need("PanelBonusLvlUp/Window");
    auto* bonus = NeedOn<UIGetBonusCoins>("PanelBonusLvlUp", "UIGetBonusCoins");
    GameObject* star = Need(at + "Star");

    const LayoutRect row = Rect("starRow");
    GameObject* track = Make("StarBar", window, row);
    AddImage(track, "level_bar_bg");
    // Taking the star's own index pushes the star one place further on, so the bar is drawn behind
    // it.
    track->SetSiblingIndex(star->GetSiblingIndex());
    Image* fill = AddImage(Make("fillBarStars", track, {{0.0f, 0.0f}, row.size}), "level_bar_fill");
    fill->fillMethod = FillMethod::Horizontal;
    fill->fillAmount = 0.0f;

    // One rectangle serves both stars by mirroring x: a position of (300, 20) puts the left star
    // at (-300, 20) and the right one at (300, 20).
    const LayoutRect side = Rect("sideStar");
    Text* numbers[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        const float sign = i == 0 ? -1.0f : 1.0f;
        GameObject* o = Make(i == 0 ? "LeftStar" : "RightStar", window,
                             {{side.position.x * sign, side.position.y}, side.size});
        // The left star is drawn full and the right one empty. Their numbers start blank and are
        // reached through leftStarLvl and rightStarLvl.
        AddImage(o, i == 0 ? "star" : "star_empty");
        numbers[i] = AddText(Make("Level", o, {{0.0f, -4.0f}, side.size}), "", 56.0f, kBrown);
    }

    auto* stars = panel->AddComponent<UIStarsLvlUp>();
    stars->animatedStar = NeedOn<Image>(at + "Star", "image");
    stars->fillBarStars = fill;
    stars->leftStarLvl = numbers[0];
    stars->middleStarLvl = bonus->UpLvl;
    stars->rightStarLvl = numbers[1];
    stars->buttonFreeCollect = Need(at + "buttonFreeCollect");
    stars->buttonAdsCollect = Need(at + "buttonAdsCollect");
    stars->uiGetBonusCoins = bonus;
    stars->animatedTextReward = NeedOn<Text>(at + "animatedTextReward", "text");
    // UpLvl was copied into middleStarLvl above, so a null one shows up here. FreeButton is only
    // tested in this step, not used.
    if (bonus->FreeButton == nullptr || stars->middleStarLvl == nullptr) {
        throw std::logic_error("scene set-up: the level-up panel needs its FreeButton and UpLvl");
    }
    // Switches off the text component alone; its object stays active.
    stars->animatedTextReward->SetEnabled(false);
    VideoIcon(stars->buttonAdsCollect);
    RewardControlLook(stars->buttonFreeCollect, "");
    RewardControlLook(stars->buttonAdsCollect, v_.String("/videoTags/levelUp"));
}

void RewardsBuilder::BuildOfflinePanelLook() {
    const std::string at = "PanelOfflineEarnings/Window/";
    GameObject* window = Need("PanelOfflineEarnings/Window");
    GameObject* coins = Need(at + "CoinStack");
    // The rays share the window as parent with the coin stack, so its local position centres them
    // on it without conversion.
    GameObject* rays = Make("Rays", window, {coins->localPosition, {560.0f, 560.0f}});
    AddImage(rays, "ray");
    Spin(rays);
    rays->SetSiblingIndex(coins->GetSiblingIndex());
    AddText(Make("Caption", window, {{0.0f, -165.0f}, {700.0f, 100.0f}}),
            "YOUR FARM KEPT EARNING WHILE YOU WERE AWAY", 40.0f, kBrown);
    // The time away rises a little to make room for the note under it.
    Need(at + "TextOfflineTime")->localPosition.y =
        static_cast<float>(v_.Number("/layout/offlineTimeY"));
    GameObject* paid = Make("TextPaidWindow", window, Rect("offlinePaidWindow"));
    NeedOn<SaveManager>("Game", "SaveManager")->textPaidWindow =
        AddText(paid, "", 40.0f, kPaidWindow);
    // The note starts blank and hidden. SaveManager holds only the text component, so filling it
    // is not enough: this object must be activated too.
    paid->SetActive(false);
    VideoIcon(Need(at + "buttonAdsCollect"));
    RewardControlLook(Need(at + "buttonFreeCollect"), "");
    RewardControlLook(Need(at + "buttonAdsCollect"), v_.String("/videoTags/offline"));
}

void RewardsBuilder::BuildRewardPanelLook() {
    rewardPanel_->panelReward = NeedOn<Image>("PanelReward", "image");
    // This icon is also where the flying coins land, as BuildFlyLayer takes its end point from it.
    rewardPanel_->imageCoinIncrease = Need("TopBar/CoinIcon");
    GameObject* panel = rewardPanel_->panelReward->gameObject;
    GameObject* rays = Make("Rays", panel, Rect("rewardRays"));
    // Replaces the position from the values, so of the rewardRays rectangle only the size counts.
    // The rays stay centred on the reward panel as long as both have PanelReward as parent.
    rays->localPosition = rewardPanel_->gameObject->localPosition;
    AddImage(rays, "ray");
    Spin(rays);
    // Index 0 draws the rays beneath everything else in the panel.
    rays->SetSiblingIndex(0);
}

// The TimeBoostOffline component already exists in the scene; this step builds its panel and hands
// it the ring, the time text and the button through its fields. What a tap on the boost button
// does is not wired here.
void RewardsBuilder::BuildTimeBoost() {
    auto* boost = NeedOn<TimeBoostOffline>("TimeBoostOffline", "TimeBoostOffline");
    GameObject* window = nullptr;
    GameObject* panel = Panel("PanelTimeBoostOffline", Rect("boostWindow"), &window);
    AddText(Make("Title", window, Rect("boostTitle")), "OFFLINE BOOST", 60.0f, kBrown);
    CloseControl(window, panel, Rect("panelClose"));

    const LayoutRect ring = Rect("boostRing");
    // A bold orange ring with a dark rim over a plain grey track reads on the white window.
    AddImage(Make("RingTrack", window, ring), "ring_track");
    boost->barTime = AddImage(Make("barTime", window, ring), "ring_boost");
    // The ring is uncovered by angle over the grey track: a fillAmount of 0 shows only the track,
    // 0.25 a quarter of the ring and 1 the whole of it.
    boost->barTime->fillMethod = FillMethod::Radial360;
    boost->barTime->fillAmount = 0.0f;
    // Half the ring's size at the same centre, so a ring 400 wide holds a stack 200 wide.
    AddImage(Make("CoinStack", window, {ring.position, {ring.size.x * 0.5f, ring.size.y * 0.5f}}),
             "coin_stack");
    boost->timeText =
        AddText(Make("timeText", window, Rect("boostTime")), "0h:0m:0s", 72.0f, kBrown);
    AddText(Make("Caption", window, Rect("boostCaption")),
            "WHILE BOOSTED, YOUR FARM EARNS FOR UP TO 20 HOURS AWAY INSTEAD OF 10", 40.0f, kBrown);

    const LayoutRect control = Rect("boostButton");
    GameObject* buttonObject = Make("buttonBoost", window, control);
    boost->buttonBoost = AddButton(buttonObject, "btn_blue");
    boost->buttonBoost->interactable = v_.Bool("/timeBoost/buttonBoostInteractable");
    AddText(Make("Label", buttonObject, {{0.0f, 0.0f}, control.size}), "+4 HOURS", 52.0f);
    VideoIcon(buttonObject);

    const LayoutRect at = Rect("timeBoostControl");
    Button* open = TopBarControl("ButtonTimeBoost", Need("ButtonWorlds"), at, "ring");
    AddImage(
        Make("Coins", open->gameObject, {{0.0f, 4.0f}, {at.size.x * 0.36f, at.size.y * 0.36f}}),
        "coin_stack");
    open->AddListener([panel] {
        PlayIfHeard(Sounds::ButtonClick);
        panel->SetActive(true);
    });
    panels_.push_back(panel);
    BuildTimeBoostLock(open);
}

void RewardsBuilder::BuildTimeBoostLock(Button* open) {
    // Boost time bought at level 1 is dropped at the next start, so the control waits for the
    // level that keeps it.
    auto* lock = open->gameObject->AddComponent<LevelLock>();
    lock->control = open;
    lock->openLevel = v_.Int("/timeBoost/openLevel");
    // Parent of the veil, padlock, bubble and caption, so LevelLock can show or hide the whole
    // locked look by switching this one object.
    lock->lockLook = Make("Locked", open->gameObject);
    const Vec2 size = open->gameObject->size;
    // White at alpha 150 of 255 is about 59 percent opaque, so the control still shows through. At
    // 86 percent of the size, a control 200 wide gets a veil 172 wide.
    AddImage(Make("Veil", lock->lockLook, {{0.0f, 0.0f}, size * 0.86f}), "btn_round")->color =
        Color::Rgba(255, 255, 255, 150);
    AddImage(Make("Padlock", lock->lockLook, Rect("timeBoostPadlock")), "lock");
    GameObject* bubble = Make("Bubble", lock->lockLook, Rect("timeBoostLockBubble"));
    // Turns the bubble picture upside down. The caption is made as its sibling, not its child, so
    // the text stays upright.
    bubble->localRotation = 180.0f;
    AddImage(bubble, "hint_bubble");
    LayoutRect caption = Rect("timeBoostLockBubble");
    caption.position.y -= 4.0f;
    AddText(Make("Caption", lock->lockLook, caption), v_.String("/timeBoost/lockCaption"), 40.0f,
            kBrown);
    lock->lockLook->SetActive(false);
}

// Lays out one card per world and fills the lists of UIChoiceFactory as it goes. The first world's
// card is built open, the others closed.
void RewardsBuilder::BuildWorldChooser() {
    GameObject* window = nullptr;
    GameObject* panel = Panel("PanelWorlds", Rect("worldsWindow"), &window);
    auto* chooser = panel->AddComponent<UIChoiceFactory>();
    AddText(Make("Title", window, {{0.0f, 690.0f}, {700.0f, 100.0f}}), "WORLDS", 84.0f, kBrown);
    CloseControl(window, panel, Rect("worldsClose"));

    const std::vector<std::string> pictures = v_.Strings("/worlds/pictures");
    const std::vector<std::string> locks = v_.Strings("/worlds/lockTexts");
    // The first world needs no lock text, so that list is one shorter: three worlds would take
    // three pictures and two lock texts, with world w using locks[w - 1].
    if (pictures.size() != static_cast<size_t>(kWorldCount) ||
        locks.size() != static_cast<size_t>(kWorldCount - 1)) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /worlds: one picture per world and one lock text per world "
                                 "after the first");
    }
    chooser->progressFormat = Template("/worlds/progressText", {"{level}", "{required}"});
    chooser->openStateButton = v_.String("/worlds/openStateButton");
    chooser->closeStateButton = v_.String("/worlds/closeStateButton");
    const std::string closedPicture = v_.String("/worlds/closedPicture");
    const LayoutRect card = Rect("worldCard");
    const LayoutRect picture = Rect("worldPicture");
    const LayoutRect control = Rect("worldControl");
    const float step = static_cast<float>(v_.Number("/layout/worldCardStep"));
    SystemWorlds* worlds = systemWorlds_;
    for (int w = 0; w < kWorldCount; ++w) {
        const bool first = w == 0;
        LayoutRect at = card;
        // Each card sits one step below the one before. With the first at y 400 and a step of 450,
        // world 2 lands at 400 - 900 = -500.
        at.position.y -= step * static_cast<float>(w);
        GameObject* cardObject = Make("World" + std::to_string(w), window, at);
        AddImage(cardObject, "panel")->color = w == world_ ? kCardHere : kCard;

        Image* image =
            AddImage(Make("Picture", cardObject, picture), first ? pictures[0] : closedPicture);
        image->preserveAspect = true;
        if (w == world_) {
            // The player's own farm, marked on its postcard.
            GameObject* here = Make("Here", cardObject, Rect("worldHere"));
            AddImage(here, "btn_green");
            AddText(Make("Label", here, {{0.0f, 3.0f}, here->size}), v_.String("/worlds/hereText"),
                    40.0f);
        }
        Text* name = AddText(Make("Name", cardObject, {{200.0f, 125.0f}, {420.0f, 76.0f}}),
                             first ? w_.String("/worlds/0/name") : "???", 64.0f, kBrown);
        GameObject* coinIcon = Make("CoinIcon", cardObject, {{40.0f, 30.0f}, {64.0f, 64.0f}});
        Image* coinImage = AddImage(coinIcon, "coin");
        GameObject* balance = Make("Coins", cardObject, {{240.0f, 30.0f}, {300.0f, 70.0f}});
        // This list has an entry for every world, whereas the lists filled after the `continue`
        // skip the first. World w is textsCoins[w] but textLock[w - 1], so the two kinds must not
        // share an index.
        chooser->textsCoins.push_back(AddText(balance, "0", 56.0f, kGold, TextAlign::Left));

        GameObject* play = Make("Play", cardObject, control);
        Button* button =
            AddButton(play, first ? chooser->openStateButton : chooser->closeStateButton);
        AddText(Make("Label", play, {{0.0f, 0.0f}, control.size}), "PLAY", 56.0f);
        // The number is captured by value, so each button keeps its own world after the loop moves
        // on.
        button->AddListener([worlds, w] { worlds->LaunchWorld(w); });
        if (first) {
            continue;
        }
        // The closed state: the button takes no taps, and the lock text stands where the coin icon
        // and balance would be.
        button->interactable = false;
        coinIcon->SetActive(false);
        balance->SetActive(false);
        GameObject* lock = Make("Lock", cardObject, {{200.0f, 30.0f}, {420.0f, 100.0f}});
        chooser->textLock.push_back(
            AddText(lock, locks[static_cast<size_t>(w - 1)], 40.0f, kBrown));
        chooser->textProgress.push_back(
            AddText(Make("Progress", cardObject, Rect("worldProgress")), "", 40.0f, kBrown));
        // The padlock is a child of Lock, which sits at (200, 30) on the card, so that offset is
        // subtracted to centre it on the picture. A picture at (-250, 0) gives (-450, -30). If
        // Lock moves, this offset must change with it.
        AddImage(Make("Padlock", lock, {picture.position - Vec2{200.0f, 30.0f}, {130.0f, 130.0f}}),
                 "lock");
        // These lists, with textLock and textProgress above, are filled together once per later
        // world; leaving one push out would shift that list against the others.
        chooser->openWordButtons.push_back(play->GetComponent<Image>());
        chooser->textNameWorld.push_back(name);
        chooser->imageCoinsWorld.push_back(coinImage);
        chooser->imageHouseForOpen.push_back(image);
        chooser->spriteHouseOpenWorld.push_back(pictures[static_cast<size_t>(w)]);
    }

    const LayoutRect bonuses = Rect("prestigeControl");
    GameObject* bonusesObject = Make("ButtonPrestige", window, bonuses);
    prestigeControl_ = AddButton(bonusesObject, "btn_blue");
    AddImage(Make("Star", bonusesObject, {{-bonuses.size.x * 0.5f + 60.0f, 4.0f}, {72.0f, 72.0f}}),
             "star");
    AddText(Make("Label", bonusesObject, {{40.0f, 0.0f}, bonuses.size}), "WORLD BONUSES", 48.0f);

    Button* open = NeedOn<Button>("ButtonWorlds", "control");
    open->AddListener([panel] {
        PlayIfHeard(Sounds::ButtonClick);
        // The chooser reads every world's stored level, so this world's must be current.
        if (SaveManager::In != nullptr) {
            SaveManager::In->Save();
        }
        panel->SetActive(true);
    });
    panels_.push_back(panel);
    BuildNextWorldCaption(chooser);
}

void RewardsBuilder::BuildNextWorldCaption(UIChoiceFactory* chooser) {
    GameObject* bar = Need("TopBar");
    GameObject* o = Make("NextWorld", bar, Rect("nextWorldCaption"));
    // Under the LEVEL UP! badge, which covers it while a level-up waits.
    o->SetSiblingIndex(Need("TopBar/LevelBar")->GetSiblingIndex() + 1);
    auto* caption = o->AddComponent<NextWorldCaption>();
    caption->label = AddText(o, "", 40.0f, kBrown);
    caption->lvl = NeedOn<Lvl>("TopBar/LevelBar", "Lvl");
    caption->chooser = chooser;
    caption->world = world_;
    // Both slots are required, so a text that would drop the world's name or its level fails the
    // build.
    caption->format = Template("/worlds/nextWorldText", {"{world}", "{level}"});
    // The first world is included, so the index here is the world number itself, unlike in the
    // chooser's lock lists.
    for (int w = 0; w < kWorldCount; ++w) {
        caption->worldNames.push_back(w_.String("/worlds/" + std::to_string(w) + "/name"));
    }
}

void RewardsBuilder::BuildPrestigePanel() {
    GameObject* panel = Make("PanelPrestigeReward", canvas_, {{0.0f, 0.0f}, kFullScreen});
    auto* prestige = panel->AddComponent<RewardPrestigePanel>();
    // The button sits on the full-screen object itself, making the whole panel the close control.
    // It has to be added before the next line, which picks up the Image that comes with it and
    // uses it as the dim.
    prestige->buttonClosePanelReward = AddButton(panel, "");
    prestige->panelReward = panel->GetComponent<Image>();
    prestige->panelReward->color = kModalDim;
    // Opaque, because the reset shows every part at full opacity again.
    AddImage(Make("Backdrop", panel, {{0.0f, 40.0f}, {1000.0f, 1200.0f}}), "panel")->color =
        kPrestigePurple;
    GameObject* rays = Make("Rays", panel, {{0.0f, 300.0f}, {640.0f, 640.0f}});
    AddImage(rays, "ray");
    Spin(rays);
    AddImage(Make("Star", panel, {{0.0f, 300.0f}, {260.0f, 260.0f}}), "star");
    AddText(Make("Title", panel, {{0.0f, 30.0f}, {900.0f, 170.0f}}), "NEW WORLDS, BIGGER HARVESTS",
            76.0f, kGold);
    AddText(Make("Winter", panel, {{0.0f, -140.0f}, {1000.0f, 64.0f}}),
            "WINTER: CROPS x2, PRICES x1.5", 46.0f);
    AddText(Make("Autumn", panel, {{0.0f, -220.0f}, {1000.0f, 64.0f}}),
            "AUTUMN: CROPS x3, PRICES x2", 46.0f);
    AddText(Make("Keep", panel, {{0.0f, -330.0f}, {900.0f, 110.0f}}),
            "EVERY WORLD KEEPS ITS OWN COINS, LEVEL AND UPGRADES", 40.0f);
    AddText(Make("TapText", panel, {{0.0f, -450.0f}, {800.0f, 60.0f}}), "TAP TO CLOSE", 48.0f);
    // Closing goes through the panel's own animation, as opening goes through OpenRewardPanel,
    // instead of switching the object directly.
    prestige->buttonClosePanelReward->AddListener([prestige] { prestige->CallAnimationClose(); });
    panel->SetActive(false);
    prestigeControl_->AddListener([prestige] {
        PlayIfHeard(Sounds::ButtonClick);
        prestige->OpenRewardPanel();
    });
    panels_.push_back(panel);
}

void RewardsBuilder::BuildCoinBurst() {
    // The burst hangs under the canvas and not beside the reward panel, so it takes position()
    // where a sibling would take localPosition.
    GameObject* burst = Make("CoinEffect", canvas_, {rewardPanel_->gameObject->position(), {}});
    auto* particles = burst->AddComponent<ParticleSystem>();
    particles->sprite = "coin";
    particles->burst = v_.Int("/coinBurst/burst");
    // With no steady rate and no loop, each play gives a single burst of the configured number of
    // coins.
    particles->rate = 0.0f;
    particles->loop = false;
    particles->speed = static_cast<float>(v_.Number("/coinBurst/speed"));
    particles->lifetime = static_cast<float>(v_.Number("/coinBurst/lifetime"));
    particles->particleSize = static_cast<float>(v_.Number("/coinBurst/particleSize"));
    burst->SetActive(false);
    effects_->coinEffect = particles;
    Effects* effects = effects_;
    // The coins burst when the reward panel is closed, not when it opens. This adds a listener to
    // the control the panel already has, which must be set by now.
    rewardPanel_->buttonClosePanelReward->AddListener([effects] { effects->PlayCoinEffect(); });
}

// Needs imageCoinIncrease, set in BuildRewardPanelLook. The coin travels from the reward panel's
// place to the coin icon in the top bar.
void RewardsBuilder::BuildFlyLayer() {
    // The flight runs between local positions, so both points share the flying coin's parent.
    GameObject* layer = Make("FlyLayer", canvas_);
    rewardPanel_->parentForFly = layer;
    rewardPanel_->startFlyPoint =
        Make("StartFlyPoint", layer, {rewardPanel_->gameObject->position(), {}});
    rewardPanel_->pointFly =
        Make("PointFly", layer, {rewardPanel_->imageCoinIncrease->position(), {}});
}

}  // namespace

std::filesystem::path RewardsValuesFile(const std::filesystem::path& scenesDir) {
    return scenesDir / "rewards.json";
}

// The rewards file is looked up in the folder of the world's own file, so scenes/farm.json leads
// to scenes/rewards.json. The loaded values stay alive until the temporary builder below has
// finished with them.
void BuildRewardsPart(Scene& scene, int world, const SceneValues& worldValues) {
    const SceneValues values =
        SceneValues::Load(RewardsValuesFile(worldValues.file().parent_path()));
    RewardsBuilder(scene, world, worldValues, values).Build();
}

}  // namespace quillow
