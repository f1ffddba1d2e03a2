/*
 * Builds the playable world scenes and registers one with the engine for each world index.
 * Registration stores a function per world; when the engine runs it, the function applies a
 * pending save import, loads the values files and calls the part builders in turn. The world part
 * comes from Builder, whose steps create objects and components, keep pointers to them in its
 * fields and hand them to GameManager and UpdateData in the last step. Sizes, texts and game
 * numbers come largely from the values, and unusable ones stop the build with an exception that
 * names the values file and the entry. The order of the steps matters, because later ones use
 * pointers that earlier ones set.
 */
#include "scenes/WorldScenes.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "analytics/AnalyticsManager.h"
#include "core/GameManager.h"
#include "core/Income.h"
#include "core/Lvl.h"
#include "core/OtherUpdateBehavior.h"
#include "core/UIUpdateBehavior.h"
#include "core/UpdateData.h"
#include "farm/BarWorkerWaitProduct.h"
#include "farm/GameData.h"
#include "farm/Plant.h"
#include "farm/PlantButton.h"
#include "farm/SetupWorld.h"
#include "farm/Worker.h"
#include "feedback/AnimationCoinUp.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "panels/QuillowTutorial.h"
#include "panels/Tutorial.h"
#include "panels/UIGetBonusCoins.h"
#include "panels/UIManager.h"
#include "persistence/SaveManager.h"
#include "persistence/SaveTransfer.h"
#include "persistence/TimeBoostOffline.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Platform.h"
#include "platform/PrefStore.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/AnalyticsScene.h"
#include "scenes/BoostersScene.h"
#include "scenes/ConfigScene.h"
#include "scenes/DevToolsScene.h"
#include "scenes/DroneScene.h"
#include "scenes/FarmLifeScene.h"
#include "scenes/GameStatics.h"
#include "scenes/ModalDims.h"
#include "scenes/RewardsScene.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "scenes/ShareScene.h"
#include "scenes/StatsScene.h"
#include "scenes/TutorialScene.h"
#include "services/AudioSource.h"
#include "services/RateMe.h"
#include "services/SoundManager.h"
#include "services/StatisticsManager.h"
#include "services/StatisticsScreen.h"
#include "services/VibrationsManager.h"

namespace quillow {

namespace {

const Color kWhite{};
const Color kGold = Color::Rgba(255, 196, 30);
const Color kBrown = Color::Rgba(96, 60, 28);
// A gain reads as good news, in a green dark enough for the card's light grey and gold faces.
const Color kGainGreen = Color::Rgba(30, 110, 40);
// Black at about 71 percent opacity. Panel and the separately built reward panel both use it, so
// their dims match.
const Color kDim{0.0f, 0.0f, 0.0f, 0.713f};

// Creation steps that others read during the root's own creation step run first.
constexpr int kLevelOrder = -100;
// Sits between the level bar's -100 and objects that keep their own order. BuildServices gives it
// to the vibration, analytics and statistics managers.
constexpr int kServiceOrder = -50;

// Lives only for one call of Build. It holds references to the scene and the values, and its
// pointers are working notes for wiring, so nothing created here may keep a pointer or reference
// to the Builder itself.
class Builder {
  public:
    Builder(Scene& scene, int world, const SceneValues& values)
        : scene_(scene), world_(world), v_(values) {}

    void Build();

  private:
    // Without a rect the object gets a default LayoutRect, which the service objects and
    // containers rely on since they draw nothing themselves.
    GameObject* Make(const std::string& name, GameObject* parent, LayoutRect rect = {}) {
        return MakeObject(scene_, name, parent, rect);
    }
    // Keys are relative to the layout section: Rect("field") reads /layout/field.
    LayoutRect Rect(const std::string& key) const { return v_.Rect("/layout/" + key); }
    // A hidden full-screen panel: a dim that takes every tap, and a window in the middle.
    GameObject* Panel(const std::string& name, GameObject** window) {
        GameObject* panel = Make(name, canvas_, {{0.0f, 0.0f}, {1080.0f, 1920.0f}});
        AddImage(panel, "", true)->color = kDim;
        *window = Make("Window", panel, Rect("panelWindow"));
        AddImage(*window, "panel");
        // The panel is hidden before the caller has filled it, so titles, buttons and components
        // are added to an inactive object.
        panel->SetActive(false);
        return panel;
    }
    // Places a button at the shared panelButton rectangle moved by offset, and returns its text
    // through label. The one sprite serves as both the normal and the pressed picture. Callers
    // reuse one label variable, so they must store it before the next call overwrites it.
    Button* PanelButton(GameObject* window, const std::string& name, const std::string& sprite,
                        Vec2 offset, Text** label, const std::string& text) {
        LayoutRect rect = Rect("panelButton");
        rect.position = rect.position + offset;
        GameObject* o = Make(name, window, rect);
        Button* button = AddButton(o, sprite, sprite);
        // The text object's name depends on the button's: the two collect buttons get FreeButton
        // and AdsButton, the others Label. Renaming a collect button therefore renames its text as
        // well. The text takes the layout's full button size, so a caller that narrows the button
        // afterwards does not narrow the text.
        GameObject* textObject = Make(name == "buttonFreeCollect"  ? "FreeButton"
                                      : name == "buttonAdsCollect" ? "AdsButton"
                                                                   : "Label",
                                      o, {{0.0f, 0.0f}, rect.size});
        *label = AddText(textObject, text, 56.0f);
        return button;
    }

    void BuildServices();
    void BuildTemplates();
    void BuildField();
    void BuildTopBar();
    void BuildUpgradePanel();
    void BuildPanels();
    void BuildRoot();

    Scene& scene_;
    int world_;
    const SceneValues& v_;
    // Parent of the background, field, bars and panels. Build sets it before the first step, and
    // Panel reads it.
    GameObject* canvas_ = nullptr;

    // These pointers start null and are filled step by step; BuildRoot copies most of them into
    // GameManager. A step that reads one before its maker has run would wire in a null.
    SoundManager* sound_ = nullptr;
    Tutorial* tutorial_ = nullptr;
    RateMe* rateMe_ = nullptr;
    UIManager* uiManager_ = nullptr;
    StatisticsScreen* statisticsScreen_ = nullptr;
    TimeBoostOffline* timeBoost_ = nullptr;
    Lvl* lvl_ = nullptr;
    Income* income_ = nullptr;
    GameData* gameData_ = nullptr;
    SetupWorld* setupWorld_ = nullptr;
    MoveToCoinsTopPanel* rewardPanel_ = nullptr;
    GameObject* panelOffline_ = nullptr;
    Text* textOfflineTime_ = nullptr;
    GameObject* coinUpTemplate_ = nullptr;
    GameObject* workerTemplates_[2] = {nullptr, nullptr};
    // In the order profit, worker, field, the same order as the tracks in BuildUpgradePanel.
    // BuildRoot picks them by index.
    Button* upgradeButtons_[3] = {nullptr, nullptr, nullptr};
};

// The steps depend on each other: BuildPanels uses the rate, statistics and UI managers from
// BuildServices and the level bar from BuildTopBar, and BuildRoot needs the results of all of
// them. The rewards part comes last, when the root with GameManager exists.
void Builder::Build() {
    canvas_ = Make("Canvas", nullptr, {{0.0f, 0.0f}, {1080.0f, 1920.0f}});
    canvas_->AddComponent<Canvas>();
    GameObject* background = Make("Background", canvas_, {{0.0f, 0.0f}, {1080.0f, 1920.0f}});
    AddImage(background, v_.String("/worlds/" + std::to_string(world_) + "/background"));

    BuildServices();
    BuildTemplates();
    BuildField();
    BuildTopBar();
    BuildUpgradePanel();
    BuildPanels();
    BuildRoot();
    BuildRewardsPart(scene_, world_, v_);
}

// Creates the managers as objects without a parent, outside the canvas, and remembers those that
// later steps connect.
void Builder::BuildServices() {
    GameObject* soundObject = Make("SoundManager", nullptr);
    soundObject->AddComponent<AudioSource>()->source = 0;
    sound_ = soundObject->AddComponent<SoundManager>();

    Make("VibrationsManager", nullptr)->AddComponent<VibrationsManager>()->executionOrder =
        kServiceOrder;
    Make("AnalyticsManager", nullptr)->AddComponent<AnalyticsManager>()->executionOrder =
        kServiceOrder;

    auto* statistics = Make("StatisticsManager", nullptr)->AddComponent<StatisticsManager>();
    statistics->executionOrder = kServiceOrder;
    for (const auto& pair : v_.Value("/statistics/entries")) {
        // The tests run from left to right, so the type and the size are settled before any
        // element is read. Two or three strings pass; one string, four strings or a number in
        // second place is refused.
        if (!pair.is_array() || pair.size() < 2 || pair.size() > 3 || !pair[0].is_string() ||
            !pair[1].is_string() || (pair.size() == 3 && !pair[2].is_string())) {
            throw std::runtime_error("scene values: " + v_.file().string() +
                                     ": /statistics/entries: each entry is [name, view] or "
                                     "[name, view, caption]");
        }
        StatisticsManager::Entry entry;
        entry.Name = pair[0].get<std::string>();
        // Caption is set only for a three-part entry; with two parts it keeps the default of
        // Entry.
        if (pair.size() == 3) {
            entry.Caption = pair[2].get<std::string>();
        }
        const std::string view = pair[1].get<std::string>();
        if (view == "Int") {
            entry.view = StatisticsManager::Entry::View::Int;
        } else if (view == "Currency") {
            entry.view = StatisticsManager::Entry::View::Currency;
        } else if (view == "Seconds") {
            entry.view = StatisticsManager::Entry::View::Seconds;
        } else {
            // An unknown view stops the build, so a misspelt word in the values cannot pass as one
            // of the three known formats.
            throw std::runtime_error("scene values: " + v_.file().string() +
                                     ": /statistics/entries: unknown view \"" + view + "\"");
        }
        statistics->Entries.push_back(entry);
    }
    statistics->storeSeconds = v_.Number("/statistics/storeSeconds");
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // numbers.
    if (!(statistics->storeSeconds > 0.0)) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /statistics/storeSeconds: the counters are stored every so "
                                 "many seconds of play, which must be more than 0");
    }

    tutorial_ = Make("Tutorial", nullptr)->AddComponent<Tutorial>();
    tutorial_->OpenPanelEarnings = v_.Bool("/tutorial/OpenPanelEarnings");
    // Made before the upgrade controls, so that its first frame comes before theirs.
    Make("QuillowTutorial", nullptr)->AddComponent<QuillowTutorial>();
    rateMe_ = Make("RateMe", nullptr)->AddComponent<RateMe>();
    uiManager_ = Make("UIManager", nullptr)->AddComponent<UIManager>();
    statisticsScreen_ = Make("StatisticsScreen", nullptr)->AddComponent<StatisticsScreen>();
    timeBoost_ = Make("TimeBoostOffline", nullptr)->AddComponent<TimeBoostOffline>();
}

// Prepares the coin label and the two worker kinds as templates. They are not placed on the canvas
// here; BuildRoot passes them to GameManager, which gets the workers in index order.
void Builder::BuildTemplates() {
    coinUpTemplate_ = scene_.CreateTemplate("CoinUp");
    auto* coinUp = coinUpTemplate_->AddComponent<AnimationCoinUp>();
    coinUp->boxSpeedMove = static_cast<float>(v_.Number("/coinLabel/boxSpeedMove"));
    coinUp->ImageCoin =
        AddImage(Make("ImageCoin", coinUpTemplate_, {{-44.0f, 0.0f}, {44.0f, 44.0f}}), "coin");
    coinUp->ImageCoin->SetEnabled(false);
    coinUp->TextIncome =
        AddText(Make("TextIncome", coinUpTemplate_, {{24.0f, 0.0f}, {180.0f, 50.0f}}), "", 40.0f,
                kGold, TextAlign::Left);
    // The component gets a real text object to point to, but one with no size and switched off, so
    // it adds nothing to the label's starting look.
    coinUp->textValueCoin =
        AddText(Make("textValueCoin", coinUpTemplate_, {{0.0f, 0.0f}, {0.0f, 0.0f}}), "", 1.0f);
    coinUp->textValueCoin->SetEnabled(false);
    coinUp->textValueCoinX3 = AddText(
        Make("textValueCoinX3", coinUpTemplate_, {{20.0f, -34.0f}, {120.0f, 34.0f}}), "", 30.0f);
    coinUp->textValueCoinX3->SetEnabled(false);

    // Only the size of this entry is used; a position written there has no effect.
    const LayoutRect workerRect = Rect("workerSize");
    for (int i = 0; i < 2; ++i) {
        const std::string at = "/workers/" + std::to_string(i);
        GameObject* worker = scene_.CreateTemplate("Worker" + std::to_string(i));
        worker->size = workerRect.size;
        // Dressed for the world's season: the picture's name with the season's ending.
        AddImage(worker, v_.String(at + "/sprite") +
                             v_.String("/worlds/" + std::to_string(world_) + "/clothes"));
        auto* animator = worker->AddComponent<Animator>();
        auto* behaviour = worker->AddComponent<Worker>();
        behaviour->Speed = static_cast<float>(v_.Number(at + "/Speed"));
        behaviour->animationWorker = animator;
        // The bar is centred 10 units past the worker's edge. For a worker 100 high that is y =
        // 60, and with its height of 14 the bar spans 53 to 67, clear of the edge at 50.
        GameObject* bar =
            Make("BarWait", worker, {{0.0f, workerRect.size.y * 0.5f + 10.0f}, {80.0f, 14.0f}});
        Image* fill = AddImage(bar, "level_bar_fill");
        fill->fillMethod = FillMethod::Horizontal;
        fill->fillAmount = 0.0f;
        bar->AddComponent<BarWorkerWaitProduct>()->worker = behaviour;
        // Starts hidden and with a fill of 0, so a fresh worker shows no waiting bar.
        bar->SetActive(false);
        workerTemplates_[i] = worker;
    }
}

// Works in three stages: the crop kinds are read into GameData, then the cells are made from kind
// 0, then the worker container and spawn point are added. The kinds must be complete first,
// because the cells take their pictures from them and keep a pointer to one.
void Builder::BuildField() {
    // The field's objects sit right under the canvas: every level above a cell is paid for in each
    // worker's ray query, every frame.
    GameObject* farm = canvas_;
    const LayoutRect field = Rect("field");
    GameObject* cells = Make("Cells", farm, field);
    gameData_ = cells->AddComponent<GameData>();
    gameData_->rootCells = cells;
    // The loop below reads entries 0 and 1 by index, and kind 0 takes the plain soil while the
    // other takes the upgraded one, so a different number of kinds has no meaning here.
    if (v_.Count("/crops") != 2) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /crops: needs exactly two crop kinds");
    }
    // Each world grows its own season's crops; the kinds' values are shared.
    const std::string look = "/worlds/" + std::to_string(world_);
    const nlohmann::json& pictures = v_.Value(look + "/cropPictures");
    if (!pictures.is_array() || pictures.size() != 2) {
        throw std::runtime_error("scene values: " + v_.file().string() + ": " + look +
                                 "/cropPictures: needs the pictures of exactly two crop kinds");
    }
    // Joins two sources for each kind: profit and growth times come from the shared crop entry,
    // resolved for this world, while pictures and soil come from the world's own entry.
    for (int k = 0; k < 2; ++k) {
        const std::string at = "/crops/" + std::to_string(k);
        PlantData kind;
        for (const auto& picture : pictures[static_cast<size_t>(k)]) {
            if (!picture.is_string()) {
                throw std::runtime_error("scene values: " + v_.file().string() + ": " + look +
                                         "/cropPictures: each picture is a sprite name");
            }
            kind.spritesPlantStages.push_back(picture.get<std::string>());
        }
        kind.spriteSoil = v_.String(look + (k == 0 ? "/soil" : "/upgradedSoil"));
        kind.Profit = v_.NumberOfWorld(at + "/Profit", world_, kWorldCount);
        for (int seconds : v_.IntsOfWorld(at + "/TimeGrowth", world_, kWorldCount)) {
            kind.TimeGrowth.push_back(seconds);
        }
        // These are minimums: four pictures and three times pass, and longer lists are accepted
        // too.
        if (kind.spritesPlantStages.size() < 4 || kind.TimeGrowth.size() < 3) {
            throw std::runtime_error("scene values: " + v_.file().string() + ": " + at +
                                     ": a crop kind needs four stage pictures (" + look +
                                     "/cropPictures) and three growth times");
        }
        gameData_->Plants.push_back(std::move(kind));
    }
    const float cell = static_cast<float>(v_.Number("/layout/cellSize"));
    const float crop = static_cast<float>(v_.Number("/layout/cropSize"));
    // Cells run ten to a row, with column and row counted from 0 and placed around the container's
    // centre. With a cell size of 100, cell 0 lands at (-450, 450) and cell 37, in column 7 and
    // row 3, at (250, 150). The index is also in the object's name.
    for (int i = 0; i < GameData::kCellCount; ++i) {
        const int column = i % 10;
        const int row = i / 10;
        GameObject* o = Make("Cell" + std::to_string(i), cells,
                             {{(column - 4.5f) * cell, (4.5f - row) * cell}, {cell, cell}});
        // The collider takes the pointer; the picture need not be tested as well.
        Image* soil = AddImage(o, gameData_->Plants[0].spriteSoil);
        // As large as the grid step, so neighbouring colliders meet with no gap between them for a
        // pointer to fall through.
        o->AddComponent<BoxCollider2D>()->boxSize = {cell, cell};
        auto* plant = o->AddComponent<Plant>();
        plant->imageSoil = soil;
        o->AddComponent<PlantButton>();
        // The crop is a child with its own size, so its picture and animator can change without
        // affecting the soil or the collider on the cell.
        GameObject* cropObject = Make("Crop", o, {{0.0f, 0.0f}, {crop, crop}});
        plant->imagePlant = AddImage(cropObject, gameData_->Plants[0].spritesPlantStages[0]);
        // One animator on the crop plays both the growth glow and the picking.
        plant->animGrowGlow = cropObject->AddComponent<Animator>();
        plant->animPicking = plant->animGrowGlow;
        // Points into Plants, which is why the kinds are all added before this loop. If the
        // container moved its elements after this, as a growing vector may, every cell would be
        // left with a dangling pointer.
        plant->CurrentPlantData = &gameData_->Plants[0];
    }
    // Workers are drawn in front of the cells; their container must keep an identity transform so
    // that a worker lands exactly on a cell's position.
    GameObject* workers = Make("Workers", farm);
    setupWorld_ = workers->AddComponent<SetupWorld>();
    setupWorld_->rootWorkersSpawn = workers;
    LayoutRect spawn = Rect("workerSpawn");
    // The layout gives the spawn point relative to the field, but the object hangs under the
    // canvas, so the field's position is added. A field at (0, 100) and a spawn of (-50, 20) give
    // (-50, 120).
    spawn.position = spawn.position + field.position;
    setupWorld_->pointSpawn = Make("WorkerSpawn", farm, spawn);
}

// Builds the coin counter, the level bar with its two level-up controls, and the row of round
// buttons. It sets income_ and lvl_, which later steps need.
void Builder::BuildTopBar() {
    GameObject* bar = Make("TopBar", canvas_, Rect("topBar"));
    AddImage(bar, "topbar");
    AddImage(Make("CoinIcon", bar, Rect("coinIcon")), "coin");
    GameObject* coinsObject = Make("TextCoins", bar, Rect("TextCoins"));
    income_ = coinsObject->AddComponent<Income>();
    income_->TextCoins = AddText(coinsObject, "0", 60.0f, kWhite, TextAlign::Left);

    GameObject* levelBar = Make("LevelBar", bar, Rect("levelBar"));
    AddImage(levelBar, "level_bar_bg");
    lvl_ = levelBar->AddComponent<Lvl>();
    lvl_->executionOrder = kLevelOrder;
    lvl_->maxLvl = v_.Int("/level/maxLvl");
    // Exactly 20 passes; 19 or less stops the build.
    if (lvl_->maxLvl < 20) {
        throw std::runtime_error(
            "scene values: " + v_.file().string() +
            ": /level/maxLvl: world 2 opens at level 20, so at least 20 levels are needed");
    }
    lvl_->barExp = AddImage(Make("barExp", levelBar, Rect("barExp")), "level_bar_fill");
    lvl_->barExp->fillMethod = FillMethod::Horizontal;
    lvl_->barExp->fillAmount = 0.0f;
    lvl_->textLvl = AddText(Make("textLvl", levelBar, Rect("textLvl")), "LEVEL 1", 40.0f);
    lvl_->imageActiveUpLvl = "btn_levelup";
    lvl_->imageInActiveUpLvl = "btn_upgrade_locked";

    GameObject* up = Make("lvlUp", bar, Rect("lvlUp"));
    lvl_->lvlUp = AddButton(up, "btn_upgrade_locked", "btn_upgrade_locked_pressed");
    // Starts locked, in line with the locked sprite given to AddButton just above.
    lvl_->lvlUp->interactable = false;
    // Pressed, the ready control darkens its own gold face instead of showing the locked grey one.
    lvl_->lvlUp->pressedSprite.clear();
    AddImage(Make("Star", up, {{0.0f, 0.0f}, {60.0f, 60.0f}}), "star");
    GameObject* up2 = Make("lvlUp2", bar, Rect("lvlUp2"));
    lvl_->lvlUp2 = AddButton(up2, "btn_green", "btn_green");
    AddText(Make("Label", up2, {{0.0f, 0.0f}, Rect("lvlUp2").size}), "LEVEL UP!", 40.0f);
    up2->SetActive(false);
    // The listeners outlive the Builder, so they capture a local copy of the pointer. Using lvl_
    // inside them would capture this, which is gone once Build has returned.
    Lvl* lvl = lvl_;
    lvl_->lvlUp->AddListener([lvl] { lvl->LvlUp(); });
    // The second control keeps no state of its own: it follows the interactable flag of lvlUp, so
    // a tap that arrives while no level-up is ready does nothing.
    lvl_->lvlUp2->AddListener([lvl] {
        if (lvl->lvlUp->interactable) {
            lvl->LvlUp();
        }
    });

    const LayoutRect round = Rect("roundButtons");
    const float step = static_cast<float>(v_.Number("/layout/roundButtonStep"));
    const char* names[3] = {"ButtonSettings", "ButtonStatistics", "ButtonWorlds"};
    const char* icons[3] = {"icon_settings", "icon_stats", "icon_world"};
    for (int i = 0; i < 3; ++i) {
        LayoutRect rect = round;
        // Each button sits one step further than the last: from x = -400 with a step of 150 they
        // land at -400, -250 and -100.
        rect.position.x += step * static_cast<float>(i);
        GameObject* o = Make(names[i], canvas_, rect);
        AddButton(o, "btn_round", "btn_round");
        AddImage(Make("Icon", o, {{0.0f, 0.0f}, {rect.size.x * 0.6f, rect.size.y * 0.6f}}),
                 icons[i]);
    }
}

// Makes one control per track, with the parts that UIUpdateBehavior changes later. The tracks,
// titles, icons, captions and upgradeButtons_ are parallel lists, so a change of order has to be
// made in all of them and in BuildRoot.
void Builder::BuildUpgradePanel() {
    GameObject* panel = Make("UpgradePanel", canvas_, Rect("upgradePanel"));
    AddImage(panel, "panel");
    const std::string w = std::to_string(world_);
    const char* tracks[3] = {"PROFIT", "WORKER", "FIELD"};
    const char* titles[3] = {"PROFIT", "WORKERS", "FIELD"};
    const char* icons[3] = {"icon_profit", "icon_worker", "icon_field"};
    const std::vector<std::string> gains = v_.Strings("/worlds/" + w + "/upgradeCaptions");
    // The count is checked before the words, and each caption must contain the {} placeholder. The
    // loop below can then index the list without a further test.
    if (gains.size() != 3 || std::any_of(gains.begin(), gains.end(), [](const std::string& g) {
            return g.find("{}") == std::string::npos;
        })) {
        throw std::runtime_error("scene values: " + v_.file().string() + ": /worlds/" + w +
                                 "/upgradeCaptions: needs the words of the profit, worker and "
                                 "field cards, each with {} where the next level's gain goes");
    }
    const LayoutRect control = Rect("upgradeControls");
    for (int i = 0; i < 3; ++i) {
        LayoutRect rect = control;
        // The layout gives only the first control's x; the others mirror it around the centre.
        // With x = -350 the three land at -350, 0 and 350.
        rect.position.x = control.position.x + (-control.position.x) * static_cast<float>(i);
        // The name is the world index followed by the track, such as 0PROFIT or 1FIELD. BuildRoot
        // compares against this form to find the prestige control, so it uses the track word
        // WORKER and not the title WORKERS.
        GameObject* o = Make(w + tracks[i], panel, rect);
        Button* button = AddButton(o, "btn_upgrade", "btn_upgrade_pressed");
        auto* behaviour = o->AddComponent<UIUpdateBehavior>();
        o->AddComponent<OtherUpdateBehavior>();
        behaviour->updateButton = button;
        behaviour->st.pressedSprite = "btn_upgrade_pressed";
        behaviour->st.disabledSprite = "btn_upgrade_locked";
        // Under the icon and the texts: a gold face with a badge while the track is complete.
        behaviour->maxLook = Make("MaxLook", o, {{0.0f, 0.0f}, rect.size});
        AddImage(behaviour->maxLook, "btn_upgrade_max");
        AddImage(Make("Badge", behaviour->maxLook, Rect("upgradeMaxBadge")), "max_badge");
        behaviour->maxLook->SetActive(false);
        AddImage(Make("icon", o, Rect("upgradeIcon")), icons[i]);
        AddText(Make("title", o, Rect("upgradeTitle")), titles[i], 40.0f, kBrown);
        behaviour->gainFormat = gains[static_cast<size_t>(i)];
        behaviour->nextGain =
            AddText(Make("nextGain", o, Rect("upgradeGain")), "", 40.0f, kGainGreen);
        behaviour->cost = AddText(Make("cost", o, Rect("upgradeCost")), "", 56.0f, kGold);
        behaviour->currentLvl =
            AddText(Make("currentLvl", o, Rect("upgradeLevel")), "LVL 1", 40.0f, kBrown);
        upgradeButtons_[i] = button;
    }
}

// Fills the five panels and connects their buttons. The window and label variables are reused, so
// everything that belongs to one panel has to be added before the next call of Panel.
void Builder::BuildPanels() {
    GameObject* window = nullptr;
    Text* label = nullptr;

    GameObject* levelUp = Panel("PanelBonusLvlUp", &window);
    auto* levelBonus = levelUp->AddComponent<UIGetBonusCoins>();
    AddText(Make("Title", window, {{0.0f, 330.0f}, {700.0f, 90.0f}}), "LEVEL UP!", 80.0f, kBrown);
    AddImage(Make("Star", window, {{0.0f, 130.0f}, {240.0f, 240.0f}}), "star");
    levelBonus->UpLvl =
        AddText(Make("UpLvl", window, {{0.0f, 130.0f}, {200.0f, 100.0f}}), "2", 80.0f, kBrown);
    AddText(Make("RewardCaption", window, {{0.0f, -80.0f}, {700.0f, 60.0f}}), "BONUS", 48.0f,
            kBrown);
    Button* freeCollect =
        PanelButton(window, "buttonFreeCollect", "btn_green", {-192.0f, 0.0f}, &label, "0");
    // Both collect buttons call the same GetBonusCoins and pass themselves; the tag marks which of
    // the two was pressed.
    freeCollect->gameObject->tag = "Simple";
    // Narrowed so that the pair fits side by side. The centres are 192 either way from the shared
    // position, 384 apart, and 370 wide buttons leave a gap of 14 between them.
    freeCollect->gameObject->size.x = 370.0f;
    // Both collect buttons of the level-up panel start hidden, unlike those of the offline panel,
    // which stay active inside their hidden panel.
    freeCollect->gameObject->SetActive(false);
    levelBonus->FreeButton = label;
    // The large gold amount that counts up in step with the free control while it is hidden.
    AddText(Make("animatedTextReward", window, {{0.0f, -170.0f}, {600.0f, 110.0f}}), "0", 100.0f,
            kGold);
    freeCollect->AddListener([levelBonus, freeCollect] { levelBonus->GetBonusCoins(freeCollect); });
    Button* adsCollect =
        PanelButton(window, "buttonAdsCollect", "btn_blue", {192.0f, 0.0f}, &label, "0");
    adsCollect->gameObject->tag = "Ads";
    adsCollect->gameObject->size.x = 370.0f;
    adsCollect->gameObject->SetActive(false);
    levelBonus->AdsButton = label;
    // Lvl holds the panel itself, so it can show it without searching the scene.
    lvl_->PanelBonusLvlUp = levelUp;

    panelOffline_ = Panel("PanelOfflineEarnings", &window);
    auto* offlineBonus = panelOffline_->AddComponent<UIGetBonusCoins>();
    AddText(Make("Title", window, {{0.0f, 330.0f}, {760.0f, 90.0f}}), "WELCOME BACK!", 72.0f,
            kBrown);
    AddImage(Make("CoinStack", window, {{0.0f, 120.0f}, {240.0f, 200.0f}}), "coin_stack");
    textOfflineTime_ = AddText(Make("TextOfflineTime", window, {{0.0f, -60.0f}, {700.0f, 60.0f}}),
                               "", 44.0f, kBrown);
    Button* offlineFree =
        PanelButton(window, "buttonFreeCollect", "btn_green", {-192.0f, 0.0f}, &label, "0");
    offlineFree->gameObject->tag = "Simple";
    offlineFree->gameObject->size.x = 370.0f;
    offlineBonus->FreeButton = label;
    offlineFree->AddListener(
        [offlineBonus, offlineFree] { offlineBonus->GetBonusCoins(offlineFree); });
    Button* offlineAds =
        PanelButton(window, "buttonAdsCollect", "btn_blue", {192.0f, 0.0f}, &label, "0");
    offlineAds->gameObject->tag = "Ads";
    offlineAds->gameObject->size.x = 370.0f;
    offlineBonus->AdsButton = label;

    GameObject* rate = Panel("PanelRateMe", &window);
    rateMe_->ratePanel = rate;
    AddText(Make("Title", window, {{0.0f, 330.0f}, {760.0f, 90.0f}}), "ENJOYING QUILLOW?", 54.0f,
            kBrown);
    // Five stars at x = -240, -120, 0, 120 and 240; being 100 wide, they stand 20 apart.
    for (int i = 0; i < 5; ++i) {
        AddImage(Make("Star" + std::to_string(i), window,
                      {{-240.0f + 120.0f * static_cast<float>(i), 185.0f}, {100.0f, 100.0f}}),
                 "star");
    }
    RateMe* rateMe = rateMe_;
    Button* later = PanelButton(window, "ButtonLater", "btn_blue", {0.0f, 150.0f}, &label, "LATER");
    // The handler runs before the panel is hidden. The pointers are captured by value because the
    // locals are gone when the tap comes.
    later->AddListener([rateMe, rate] {
        rateMe->OnClick_Later();
        rate->SetActive(false);
    });
    Button* never = PanelButton(window, "ButtonNever", "btn_green", {0.0f, 0.0f}, &label, "NEVER");
    never->AddListener([rateMe, rate] {
        rateMe->OnClick_Never();
        rate->SetActive(false);
    });

    // Not made with Panel: here the full-screen object is itself the button, and there is no
    // window in front of it.
    GameObject* reward = Make("PanelReward", canvas_, {{0.0f, 0.0f}, {1080.0f, 1920.0f}});
    Button* closeReward = AddButton(reward, "", "");
    // The button's Image is on the same object, so tinting it gives the dim that Panel gets from a
    // separate AddImage call.
    reward->GetComponent<Image>()->color = kDim;
    GameObject* coin = Make("RewardCoin", reward, {{0.0f, 120.0f}, {220.0f, 220.0f}});
    AddImage(coin, "coin");
    rewardPanel_ = coin->AddComponent<MoveToCoinsTopPanel>();
    rewardPanel_->buttonClosePanelReward = closeReward;
    rewardPanel_->bottomText =
        AddText(Make("bottomText", reward, {{0.0f, -120.0f}, {800.0f, 110.0f}}), "0", 96.0f, kGold);
    AddText(Make("TapText", reward, {{0.0f, -300.0f}, {800.0f, 60.0f}}), "TAP TO COLLECT", 48.0f);
    MoveToCoinsTopPanel* rewardPanel = rewardPanel_;
    // The tap only starts the closing animation; unlike the rate buttons, this listener does not
    // hide the panel itself.
    closeReward->AddListener([rewardPanel] { rewardPanel->CallAnimationClose(); });
    reward->SetActive(false);

    GameObject* statistics = Panel("PanelStatistics", &window);
    statisticsScreen_->income =
        AddText(Make("income", window, {{0.0f, 100.0f}, {700.0f, 70.0f}}), "0/s", 56.0f, kBrown);
    statisticsScreen_->amountWorkers =
        AddText(Make("amountWorkers", window, {{0.0f, 0.0f}, {700.0f, 70.0f}}), "0", 56.0f, kBrown);

    // A panel added to this method has to be added to this list as well, or UIManager will not
    // have it.
    uiManager_->panels = {levelUp, panelOffline_, rate, reward, statistics};
}

// Creates the Game object and hands it the pointers collected so far. It must follow the other
// steps, since each pointer is copied as it stands at this moment.
void Builder::BuildRoot() {
    GameObject* root = Make("Game", nullptr);
    auto* game = root->AddComponent<GameManager>();
    auto* updates = root->AddComponent<UpdateData>();
    auto* save = root->AddComponent<SaveManager>();
    save->canNotSave = v_.Bool("/game/canNotSave");
    game->coins = v_.Number("/game/coins");
    // Zero is a valid start; only a negative balance is refused.
    if (game->coins < 0.0) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /game/coins: a starting balance cannot be negative");
    }
    game->SpeedBoost = static_cast<float>(v_.Number("/game/SpeedBoost"));
    game->GrowBoost = static_cast<float>(v_.Number("/game/GrowBoost"));
    game->tutorial = tutorial_;
    game->rateMeScript = rateMe_;
    game->lvScript = lvl_;
    game->soundManager = sound_;
    game->uiManager = uiManager_;
    game->GameData = gameData_;
    game->SetupWorld = setupWorld_;
    game->statisticsScreen = statisticsScreen_;
    game->timeBoostOffline = timeBoost_;
    game->income = income_;
    game->rewardPanel = rewardPanel_;
    game->panelOfflineEarnings = panelOffline_;
    game->TextOfflineTime = textOfflineTime_;
    game->canvas = canvas_;
    game->PrefabsWorkers = {workerTemplates_[0], workerTemplates_[1]};
    game->AnimationPrefabCoinUp = coinUpTemplate_;
    // BuildUpgradePanel uses some of these same sprite names when it creates the controls. Change
    // them in both places, or a control's first look will differ from the one GameManager gives it
    // later.
    game->basicSpriteHudUpgrade = "btn_upgrade";
    game->basicPressedSpriteHudUpgrade = "btn_upgrade_pressed";
    game->notCoinsSpriteHudUpgrade = "btn_upgrade_locked";
    game->pressedNotCoinsSpriteHudUpgrade = "btn_upgrade_locked_pressed";
    game->prestigeSpriteHudUpgrade = "btn_upgrade_prestige";
    const std::string prestige = v_.String("/game/prestigeControl");
    updates->profitButton = upgradeButtons_[0];
    updates->workerButton = upgradeButtons_[1];
    updates->fieldButton = upgradeButtons_[2];
    for (Button* button : upgradeButtons_) {
        // The value is a track word without the world index: in world 1, FIELD selects the control
        // named 1FIELD. An empty value selects none, and a word that matches no track also changes
        // nothing and raises no error.
        if (!prestige.empty() && button->gameObject->name == std::to_string(world_) + prestige) {
            button->gameObject->GetComponent<Image>()->sprite = game->prestigeSpriteHudUpgrade;
        }
    }
}

}  // namespace

// One file serves all the worlds: a data folder named data gives data/scenes/world.json.
std::filesystem::path WorldValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "world.json";
}

// Checks the index and the number of world entries before anything is created, so a wrong call
// leaves the scene untouched. Valid indexes run from 0 to kWorldCount - 1.
void BuildWorldScene(Scene& scene, int world, const SceneValues& values) {
    if (world < 0 || world >= kWorldCount) {
        throw std::invalid_argument("there is no world " + std::to_string(world));
    }
    if (values.Count("/worlds") != static_cast<size_t>(kWorldCount)) {
        throw std::runtime_error("scene values: " + values.file().string() +
                                 ": /worlds: needs one entry per world");
    }
    // Set before the Builder runs, so that a component that reads the static index while the scene
    // is being created already sees the new world.
    GameManager::currentIndexWorld = world;
    // The Builder is a temporary and ends with this statement; what it created stays in the scene.
    Builder(scene, world, values).Build();
}

// Registers the scenes Factory0, Factory1 and so on. Nothing is loaded or built here: each
// function runs when the engine builds its scene.
void RegisterWorldScenes(Engine& engine, const std::filesystem::path& dataDir,
                         DeveloperTools developerTools) {
    for (int world = 0; world < kWorldCount; ++world) {
        // Captures by copy, because the function runs after this call has returned, when the
        // caller's path may no longer exist. The world index is copied too, so each scene keeps
        // its own.
        engine.RegisterScene("Factory" + std::to_string(world), [=](Scene& scene) {
            // An imported save lands here, after the old scene has written its last and before
            // anything of the new one reads: the new scene starts on it as after a cold start.
            if (SaveTransfer::pendingImport) {
                // The notice waits in a local variable while the statics are reset and is put back
                // afterwards, so the reset cannot wipe the message meant for the player.
                std::string notice = std::move(SaveTransfer::pendingNotice);
                // A failed write does not stop the scene. It is logged, the notice is replaced by
                // one that explains the state, and the build goes on with the import held in
                // memory.
                if (!SaveTransfer::ApplyPendingImport(*scene.engine().platform().prefs)) {
                    spdlog::error(
                        "save import: the store did not take the import yet; it is "
                        "kept in memory and tried again at the next save");
                    notice =
                        "The imported save could not be stored yet: it plays from memory "
                        "and is stored with the next save that succeeds.";
                }
                // Runs whether or not the store took the import, so values left by the previous
                // scene do not mix with the imported save.
                ResetGameStatics();
                SaveTransfer::pendingNotice = std::move(notice);
            }
            // The file is read again each time the scene is built, and an exception from loading
            // or building leaves this function. The values end with the function, so components
            // must copy what they need from them.
            const SceneValues values = SceneValues::Load(WorldValuesFile(dataDir));
            // The world comes first because the parts below add to the scene it creates. Each
            // part's own values are temporaries that last only for its call.
            BuildWorldScene(scene, world, values);
            BuildBoostersScene(scene, SceneValues::Load(BoostersValuesFile(dataDir)));
            BuildStatsScene(scene, SceneValues::Load(StatsValuesFile(dataDir)));
            BuildFarmLifeScene(scene, world, SceneValues::Load(FarmLifeValuesFile(dataDir)));
            BuildDroneScene(scene, SceneValues::Load(DroneValuesFile(dataDir)));
            BuildShareScene(scene, SceneValues::Load(ShareValuesFile(dataDir)));
            BuildAnalyticsScene(scene, SceneValues::Load(AnalyticsValuesFile(dataDir)));
            BuildTutorialScene(scene, SceneValues::Load(TutorialValuesFile(dataDir)));
            BuildConfigScene(scene, SceneValues::Load(ConfigValuesFile(dataDir)));
            if (developerTools == DeveloperTools::Included) {
                BuildDevToolsScene(scene, SceneValues::Load(DevToolsValuesFile(dataDir)));
            }
            // Runs after the other parts have added their objects, developer tools included. A new
            // part belongs above this line.
            BuildModalDims(scene);
        });
    }
}

}  // namespace quillow
