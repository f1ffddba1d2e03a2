/*
 * Adds the statistics and settings screens to a world scene that already has a canvas, a
 * statistics panel and the two controls that open them. Build reads the shared font size, fills
 * the existing statistics panel, makes the settings panel from nothing, and finally lists both
 * with the UIManager. Labels, pictures and switches made here are stored in fields of the
 * statistics, settings and save transfer components, and the click listeners call back into those
 * components. A missing object or a wrong number of captions stops the set-up with an exception.
 */
#include "scenes/StatsScene.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "panels/UIManager.h"
#include "persistence/SaveTransferPanel.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "services/AudioSource.h"
#include "services/MyNotificationsManager.h"
#include "services/Playtime.h"
#include "services/Settings.h"
#include "services/SoundManager.h"
#include "services/StatisticsManager.h"
#include "services/StatisticsScreen.h"

namespace quillow {

namespace {

const Color kBrown = Color::Rgba(96, 60, 28);
// Dark enough for 4.5 : 1 on the panel's lower edge.
const Color kSlate = Color::Rgba(76, 103, 132);
const Color kGold = Color::Rgba(245, 166, 35);
constexpr int kEarlyOrder = -50;

class StatsBuilder : public ScenePartBuilder {
  public:
    StatsBuilder(Scene& scene, const SceneValues& values) : ScenePartBuilder(scene, values) {}

    void Build();

  private:
    // Callers index the result with fixed loop bounds, so the length is checked here once and a
    // short or long list is reported with its file and pointer. Unlike Rect, it takes the whole
    // pointer, with no "/layout/" put in front.
    std::vector<std::string> Strings(const std::string& pointer, size_t count) const {
        std::vector<std::string> list = v_.Strings(pointer);
        if (list.size() != count) {
            throw std::runtime_error("scene values: " + v_.file().string() + ": " + pointer +
                                     ": needs " + std::to_string(count) + " texts");
        }
        return list;
    }
    // A caption at the row's left and, where `value` is given, that label moved to its right.
    void SummaryRow(GameObject* window, int row, const std::string& caption, Text* value);
    // A settings row's caption from the row's left end to its control, so no caption runs under
    // the control at any text size.
    void SettingCaption(GameObject* row, const LayoutRect& control, const std::string& caption);

    void BuildStatistics();
    void BuildSettings();

    GameObject* canvas_ = nullptr;
    float fontSize_ = 44.0f;
    std::vector<GameObject*> panels_;
};

// The font size has to be read before BuildStatistics, whose summary rows and entry template use
// it. panels_ is handed over last, once both steps have put their panel in it.
void StatsBuilder::Build() {
    canvas_ = Need("Canvas");
    fontSize_ = static_cast<float>(v_.Number("/statistics/fontSize"));
    BuildStatistics();
    BuildSettings();
    UIManager* uiManager = NeedOn<UIManager>("UIManager", "UIManager");
    uiManager->panels.insert(uiManager->panels.end(), panels_.begin(), panels_.end());
}

void StatsBuilder::SummaryRow(GameObject* window, int row, const std::string& caption,
                              Text* value) {
    LayoutRect rect = Rect("summaryFirstRow");
    // Rows go down as y falls: with a first row at 300 and a step of 60, row 2 lies at 180.
    rect.position.y -= static_cast<float>(v_.Number("/layout/summaryRowStep")) * row;
    GameObject* line = Make("Row" + std::to_string(row), window, rect);
    AddText(Make("Caption", line, {{0.0f, 0.0f}, rect.size}), caption, fontSize_, kSlate,
            TextAlign::Left);
    // The label is moved under the row before it is placed, because localPosition counts from the
    // parent. Caption and value then share the whole row rectangle and stay apart only through
    // their left and right alignment.
    value->gameObject->SetParent(line, false);
    value->gameObject->localPosition = {0.0f, 0.0f};
    value->gameObject->size = rect.size;
    value->fontSize = fontSize_;
    value->color = kBrown;
    value->alignment = TextAlign::Right;
}

void StatsBuilder::SettingCaption(GameObject* row, const LayoutRect& control,
                                  const std::string& caption) {
    // The longest caption, "REDUCE MOTION", fits left of a switch at this size.
    constexpr float kCaptionSize = 48.0f;
    constexpr float kGap = 12.0f;
    // The caption fills the space from the row's left edge to the gap before the control. In a row
    // 800 wide with a control 160 wide at x 300, left is -400 and right is 300 - 80 - 12 = 208,
    // giving a caption 608 wide centred at -96.
    const float left = -row->size.x * 0.5f;
    const float right = control.position.x - control.size.x * 0.5f - kGap;
    AddText(Make("Caption", row, {{(left + right) * 0.5f, 0.0f}, {right - left, row->size.y}}),
            caption, kCaptionSize, kBrown, TextAlign::Left);
}

void StatsBuilder::BuildStatistics() {
    GameObject* panel = Need("PanelStatistics");
    GameObject* window = Need("PanelStatistics/Window");
    const LayoutRect windowRect = Rect("statisticsWindow");
    window->localPosition = windowRect.position;
    window->size = windowRect.size;
    AddText(Make("Title", window, Rect("statisticsTitle")), "STATISTICS", 72.0f, kBrown);
    CloseControl(window, panel, Rect("statisticsClose"));

    auto* screen = NeedOn<StatisticsScreen>("StatisticsScreen", "StatisticsScreen");
    // SummaryRow writes through both labels, so they must already be set on the screen component;
    // the other three are created just below.
    if (screen->income == nullptr || screen->amountWorkers == nullptr) {
        Fail("the statistics screen has no income or worker label");
    }
    const std::vector<std::string> captions = Strings("/statistics/summaryCaptions", 5);
    auto newValue = [&](const char* name) {
        return AddText(Make(name, window), "", fontSize_, kBrown, TextAlign::Right);
    };
    screen->coin = newValue("coin");
    screen->offlineCoin = newValue("offlineCoin");
    screen->speedWorkers = newValue("speedWorkers");
    // Same order as the captions in the values file: the caption at index i names the value at
    // index i.
    Text* values[5] = {screen->income, screen->amountWorkers, screen->coin, screen->offlineCoin,
                       screen->speedWorkers};
    for (int i = 0; i < 5; ++i) {
        SummaryRow(window, i, captions[static_cast<size_t>(i)], values[i]);
    }

    AddText(Make("LifetimeTitle", window, Rect("lifetimeTitle")), "ALL TIME", 56.0f, kGold);
    auto* statistics = NeedOn<StatisticsManager>("StatisticsManager", "StatisticsManager");
    statistics->entriesParent = Make("Entries", window);
    const LayoutRect entry = Rect("entryTemplate");
    GameObject* prefab = scene_.CreateTemplate("StatisticsEntry");
    prefab->localPosition = entry.position;
    prefab->size = entry.size;
    AddText(prefab, "", fontSize_, kBrown, TextAlign::Left);
    statistics->entryPrefab = prefab;
    statistics->entrySpacing = static_cast<float>(v_.Number("/statistics/entrySpacing"));

    auto* playtime = Make("Playtime", nullptr)->AddComponent<Playtime>();
    Button* open = NeedOn<Button>("ButtonStatistics", "control");
    // Play time first, so the list that opens shows the time up to now.
    open->AddListener([playtime, statistics, panel] {
        PlayIfHeard(Sounds::ButtonClick);
        playtime->OnClick_OpenStatisticsPanel();
        statistics->OnClick_OpenPanel();
        panel->SetActive(true);
    });
    panels_.push_back(panel);
}

// Settings and the notifications manager live on root objects of their own, outside the panel, so
// hiding the panel does not switch them off. The switch pictures are read into Settings before the
// rows are built, because the rows take their first picture from there.
void StatsBuilder::BuildSettings() {
    GameObject* panel = Make("PanelSettings", canvas_, {{0.0f, 0.0f}, {1080.0f, 1920.0f}});
    AddImage(panel, "", true)->color = kModalDim;
    GameObject* window = Make("Window", panel, Rect("settingsWindow"));
    AddImage(window, "panel");
    panel->SetActive(false);
    AddText(Make("Title", window, Rect("settingsTitle")), "SETTINGS", 72.0f, kBrown);
    CloseControl(window, panel, Rect("settingsClose"));

    auto* settings = Make("Settings", nullptr)->AddComponent<Settings>();
    // Before the game root's creation step writes the first amounts.
    settings->executionOrder = kEarlyOrder;
    settings->btnOn = v_.String("/settings/btnOn");
    settings->btnOff = v_.String("/settings/btnOff");
    settings->supportEmail = v_.String("/settings/supportEmail");
    settings->soundsAS = NeedOn<AudioSource>("SoundManager", "audio source");
    settings->musicAS = NeedOn<AudioSource>("Music", "audio source");
    settings->notificationsManager =
        Make("MyNotificationsManager", nullptr)->AddComponent<MyNotificationsManager>();

    // The captions, names and handlers are parallel lists of four, matched by index. The picture
    // list has three places, since the fourth row, Notification, uses a checkbox instead of a
    // switch.
    const std::vector<std::string> captions = Strings("/settings/captions", 4);
    const char* names[4] = {"Music", "Sound", "Vibration", "Notification"};
    void (Settings::*clicks[4])() = {&Settings::OnClick_Music, &Settings::OnClick_Sound,
                                     &Settings::OnClick_Vibration, &Settings::OnClick_Notification};
    Image** images[3] = {&settings->musicImage, &settings->soundImage, &settings->vibrationImage};
    for (int i = 0; i < 4; ++i) {
        LayoutRect rect = Rect("switchFirstRow");
        // Row i lies i steps under the first, and the rows after the loop go on with 4, 5 and 6,
        // so a row added to the loop means moving those as well. With a first row at 500 and a
        // step of 100, Notification is at 200, notation at 100, text size at 0 and reduced motion
        // at -100.
        rect.position.y -= static_cast<float>(v_.Number("/layout/switchRowStep")) * i;
        GameObject* row = Make(std::string(names[i]) + "Row", window, rect);
        const bool isSwitch = i < 3;
        const LayoutRect controlRect = Rect(isSwitch ? "switchControl" : "checkbox");
        SettingCaption(row, controlRect, captions[static_cast<size_t>(i)]);
        GameObject* control = Make(std::string("Button") + names[i], row, controlRect);
        Button* button = AddButton(control, isSwitch ? settings->btnOn : "checkbox");
        // The switch picture is the state, not a pressed look.
        button->pressedSprite.clear();
        // A switch shows its state by changing its own picture, so Settings gets the Image. The
        // checkbox keeps its picture, and Settings gets the tick as a separate object.
        if (isSwitch) {
            *images[i] = control->GetComponent<Image>();
        } else {
            settings->notificationCheckbox = Make("Check", control, {{0.0f, 0.0f}, control->size});
            AddImage(settings->notificationCheckbox, "check");
        }
        // The member pointer is copied into the listener, because the array it comes from is gone
        // when the control is clicked.
        const auto click = clicks[i];
        button->AddListener([settings, click] { (settings->*click)(); });
    }

    LayoutRect numbersRect = Rect("switchFirstRow");
    numbersRect.position.y -= static_cast<float>(v_.Number("/layout/switchRowStep")) * 4;
    GameObject* numbersRow = Make("NotationRow", window, numbersRect);
    const LayoutRect notationRect = Rect("notationControl");
    SettingCaption(numbersRow, notationRect, v_.String("/settings/notationCaption"));
    Button* notation = AddButton(Make("ButtonNotation", numbersRow, notationRect), "btn_blue");
    settings->notationText =
        AddText(Make("Label", notation->gameObject, {{0.0f, 4.0f}, notationRect.size}), "", 44.0f);
    notation->AddListener([settings] { settings->OnClick_Notation(); });

    LayoutRect textSizeRect = Rect("switchFirstRow");
    textSizeRect.position.y -= static_cast<float>(v_.Number("/layout/switchRowStep")) * 5;
    GameObject* textSizeRow = Make("TextSizeRow", window, textSizeRect);
    SettingCaption(textSizeRow, notationRect, v_.String("/settings/textSizeCaption"));
    Button* textSize = AddButton(Make("ButtonTextSize", textSizeRow, notationRect), "btn_blue");
    settings->textSizeText =
        AddText(Make("Label", textSize->gameObject, {{0.0f, 4.0f}, notationRect.size}), "", 44.0f);
    textSize->AddListener([settings] { settings->OnClick_TextSize(); });

    LayoutRect motionRect = Rect("switchFirstRow");
    motionRect.position.y -= static_cast<float>(v_.Number("/layout/switchRowStep")) * 6;
    GameObject* motionRow = Make("ReduceMotionRow", window, motionRect);
    SettingCaption(motionRow, Rect("switchControl"), v_.String("/settings/reduceMotionCaption"));
    // Starts with the off picture, where the three switches in the loop start with the on one.
    Button* motion =
        AddButton(Make("ButtonReduceMotion", motionRow, Rect("switchControl")), settings->btnOff);
    // AddButton puts the normal picture in pressedSprite when none is given, so it is cleared as
    // in the loop.
    motion->pressedSprite.clear();
    settings->reduceMotionImage = motion->gameObject->GetComponent<Image>();
    motion->AddListener([settings] { settings->OnClick_ReduceMotion(); });

    // On the settings object, which is always active, so its first frame runs with the panel shut.
    auto* transfer = settings->gameObject->AddComponent<SaveTransferPanel>();
    transfer->panel = panel;
    transfer->statusText =
        AddText(Make("TransferStatus", window, Rect("transferStatus")), "", 40.0f, kSlate);
    // Both buttons share one layout entry, and x is a factor on its position: 1 keeps it and -1
    // mirrors it about the window's centre. An entry at x -220 puts export at -220 and import at
    // 220.
    const struct {
        const char* name;
        const char* caption;
        const char* sprite;
        float x;
        void (SaveTransferPanel::*click)();
    } transfers[2] = {
        {"ButtonExport", "EXPORT", "btn_green", 1.0f, &SaveTransferPanel::OnClick_Export},
        {"ButtonImport", "IMPORT", "btn_blue", -1.0f, &SaveTransferPanel::OnClick_Import}};
    for (const auto& t : transfers) {
        LayoutRect rect = Rect("transferButton");
        rect.position.x *= t.x;
        Button* button = AddButton(Make(t.name, window, rect), t.sprite);
        AddText(Make("Label", button->gameObject, {{0.0f, 4.0f}, rect.size}), t.caption, 48.0f);
        const auto click = t.click;
        button->AddListener([transfer, click] { (transfer->*click)(); });
    }

    const LayoutRect feedbackRect = Rect("feedbackButton");
    Button* feedback = AddButton(Make("ButtonFeedback", window, feedbackRect), "btn_green");
    AddText(Make("Label", feedback->gameObject, {{0.0f, 4.0f}, feedbackRect.size}), "SEND FEEDBACK",
            52.0f);
    feedback->AddListener([settings] { settings->SendEmail(); });
    settings->versionText = AddText(Make("versionText", window, Rect("versionLabel")),
                                    v_.String("/settings/version"), 40.0f, kSlate);

    Button* open = NeedOn<Button>("ButtonSettings", "control");
    // Nothing is refreshed on opening here, unlike the statistics control: the listener only plays
    // the click and shows the panel.
    open->AddListener([panel] {
        PlayIfHeard(Sounds::ButtonClick);
        panel->SetActive(true);
    });
    panels_.push_back(panel);
}

}  // namespace

std::filesystem::path StatsValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "stats.json";
}

void BuildStatsScene(Scene& scene, const SceneValues& values) {
    StatsBuilder(scene, values).Build();
}

}  // namespace quillow
