/*
 * Adds the developer tools to a world scene that already has its canvas, UI manager, notifications
 * and rating objects. Build makes the optional frame-rate object first, then two hidden panels,
 * and last the two tap gates, because each gate stores a pointer to its panel and the code to be
 * tapped. Texts, positions and codes come from the values file. A value rejected here throws a
 * runtime_error that names the file and the key, while an object missing from the scene throws a
 * logic_error.
 */
#include "scenes/DevToolsScene.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "devtools/DeveloperPanel.h"
#include "devtools/FPSDisplay.h"
#include "devtools/HiddenDeveloperPanel.h"
#include "devtools/OpenTestPanel.h"
#include "devtools/TestPanel.h"
#include "panels/UIManager.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "services/MyNotificationsManager.h"
#include "services/RateMe.h"

namespace quillow {

namespace {

const Color kBrown = Color::Rgba(96, 60, 28);
// Dark enough for 4.5 : 1 on the panel's lower edge.
const Color kSlate = Color::Rgba(76, 103, 132);
// Black at about 71 % opacity, so the farm stays faintly visible behind an open panel.
const Color kDim{0.0f, 0.0f, 0.0f, 0.713f};
// Alpha 0 keeps the zone's image from showing while its button stays in place to receive taps.
const Color kInvisible{1.0f, 1.0f, 1.0f, 0.0f};

// Holds references only, so the scene and the values must outlive it. canvas_ is null until Build
// sets it, and Panel and BuildGate use it as the parent of what they make.
class DevToolsBuilder {
  public:
    DevToolsBuilder(Scene& scene, const SceneValues& values) : scene_(scene), v_(values) {}

    void Build();

  private:
    [[noreturn]] void Fail(const std::string& pointer, const std::string& what) const {
        throw std::runtime_error("scene values: " + v_.file().string() + ": " + pointer + ": " +
                                 what);
    }
    // Throws instead of returning null, so callers may use the object without a check. The
    // component they then ask it for is a separate question that this does not answer.
    GameObject* Need(const std::string& path) const {
        GameObject* o = scene_.Find(path);
        if (o == nullptr) {
            throw std::logic_error("scene set-up: the world scene has no object \"" + path + "\"");
        }
        return o;
    }
    GameObject* Make(const std::string& name, GameObject* parent, LayoutRect rect = {}) {
        return MakeObject(scene_, name, parent, rect);
    }
    LayoutRect Rect(const std::string& key) const { return v_.Rect("/layout/" + key); }
    // Rows count from 0 and go downwards. With firstRow at y 300 and a rowStep of 150, row 2 lies
    // at 300 - 2 * 150 = 0.
    LayoutRect Row(int row) const {
        LayoutRect rect = Rect("firstRow");
        rect.position.y -= static_cast<float>(v_.Number("/layout/rowStep")) * row;
        return rect;
    }
    // The access code of a gate: never echoed, not even in an error.
    std::string Password(const std::string& gate) const {
        const std::string pointer = "/" + gate + "/password";
        std::string code = v_.String(pointer);
        // The gates have zones for three digits only, so a code with any other character could
        // never be entered. It stops the build here rather than leaving a panel that cannot be
        // opened.
        if (!HiddenDeveloperPanel::IsTappable(code)) {
            Fail(pointer, "the access code must be one or more of the digits 1, 2 and 3");
        }
        return code;
    }
    // A hidden panel over everything: a dim that takes every tap, its window and title.
    GameObject* Panel(const std::string& name, const std::string& title, GameObject** window);
    Button* RowControl(GameObject* window, const std::string& name, int row,
                       const std::string& sprite, Text** label);
    // The gate's three digit zones and its reset zone, under every other object of the canvas.
    template <typename Gate>
    Gate* BuildGate(const std::string& name, const std::string& key, GameObject* panel);

    Scene& scene_;
    const SceneValues& v_;
    GameObject* canvas_ = nullptr;
};

GameObject* DevToolsBuilder::Panel(const std::string& name, const std::string& title,
                                   GameObject** window) {
    GameObject* panel = Make(name, canvas_, {{0.0f, 0.0f}, {1080.0f, 1920.0f}});
    AddImage(panel, "", true)->color = kDim;
    *window = Make("Window", panel, Rect("window"));
    AddImage(*window, "panel");
    AddText(Make("Title", *window, Rect("title")), title, 72.0f, kBrown);
    // The panel starts inactive, and Build goes on adding its controls to the window while it is
    // hidden.
    panel->SetActive(false);
    return panel;
}

Button* DevToolsBuilder::RowControl(GameObject* window, const std::string& name, int row,
                                    const std::string& sprite, Text** label) {
    // Button and label share the row's size, with the label raised by 4 units. The label starts
    // empty and is handed back through the pointer, so a caller can pass the address of a
    // component's field and let that component write the text later.
    const LayoutRect rect = Row(row);
    Button* button = AddButton(Make(name, window, rect), sprite);
    button->disabledSprite = "btn_grey";
    *label = AddText(Make("Label", button->gameObject, {{0.0f, 4.0f}, rect.size}), "", 42.0f);
    return button;
}

// Gate needs no common base class: any component fits that has testPanel, password and the four
// click methods used below. The key names both the values entry with the zones' rectangles and the
// one with the code.
template <typename Gate>
Gate* DevToolsBuilder::BuildGate(const std::string& name, const std::string& key,
                                 GameObject* panel) {
    GameObject* o = Make(name, canvas_);
    // Right after the background: every other object is drawn over the zones and is hit first.
    o->SetSiblingIndex(1);
    auto* gate = o->AddComponent<Gate>();
    gate->testPanel = panel;
    gate->password = Password(key);
    // These three arrays are read with the same index and must keep the same order. Index 3, for
    // instance, joins the rectangle "reset", the object "Reset" and OnClick_ResetInputPass.
    const char* zones[4] = {"digit1", "digit2", "digit3", "reset"};
    const char* names[4] = {"Digit1", "Digit2", "Digit3", "Reset"};
    void (Gate::*clicks[4])() = {&Gate::OnClick_Btn1, &Gate::OnClick_Btn2, &Gate::OnClick_Btn3,
                                 &Gate::OnClick_ResetInputPass};
    for (int i = 0; i < 4; ++i) {
        Button* zone = AddButton(Make(names[i], o, v_.Rect("/" + key + "/" + zones[i])), "");
        zone->gameObject->GetComponent<Image>()->color = kInvisible;
        // The listener outlives this function and so takes its own copy of the method pointer; the
        // clicks array is gone once the gate is returned.
        const auto click = clicks[i];
        zone->AddListener([gate, click] { (gate->*click)(); });
    }
    return gate;
}

void DevToolsBuilder::Build() {
    canvas_ = Need("Canvas");
    auto* uiManager = Need("UIManager")->GetComponent<UIManager>();
    if (uiManager == nullptr) {
        throw std::logic_error("scene set-up: \"UIManager\" has no UIManager");
    }

    // Stays null when the values leave the overlay out. The developer panel is given the pointer
    // either way, along with a text for the missing case.
    FPSDisplay* fps = nullptr;
    if (v_.Bool("/fps/present")) {
        fps = Make("FPSDisplay", nullptr)->AddComponent<FPSDisplay>();
        fps->SetEnabled(v_.Bool("/fps/shown"));
    }

    // Both variables are reused. The second call of Panel points window at the test panel, so
    // every row made after it lands there, and label only carries each event row's text for a
    // moment.
    GameObject* window = nullptr;
    Text* label = nullptr;
    GameObject* developer = Panel("PanelDeveloper", v_.String("/developerPanel/title"), &window);
    auto* tools = developer->AddComponent<DeveloperPanel>();
    tools->notifications = Need("MyNotificationsManager")->GetComponent<MyNotificationsManager>();
    tools->fpsDisplay = fps;
    tools->textReminders = v_.String("/developerPanel/reminders");
    tools->textRemindersOn = v_.String("/developerPanel/remindersOn");
    tools->textRemindersDone = v_.String("/developerPanel/remindersDone");
    tools->textFpsOn = v_.String("/developerPanel/fpsOn");
    tools->textFpsOff = v_.String("/developerPanel/fpsOff");
    tools->textFpsMissing = v_.String("/developerPanel/fpsMissing");
    tools->textDelete = v_.String("/developerPanel/delete");
    tools->textDeleteArmed = v_.String("/developerPanel/deleteArmed");
    tools->textDeleteWarning = v_.String("/developerPanel/deleteWarning");
    Button* reminders =
        RowControl(window, "ButtonReminders", 0, "btn_blue", &tools->remindersLabel);
    reminders->AddListener([tools] { tools->OnClick_TestReminders(); });
    tools->fpsButton = RowControl(window, "ButtonFps", 1, "btn_blue", &tools->fpsLabel);
    tools->fpsButton->AddListener([tools] { tools->OnClick_ToggleFps(); });
    Button* erase = RowControl(window, "ButtonDeleteSave", 2, "btn_red", &tools->deleteLabel);
    erase->AddListener([tools] { tools->OnClick_DeleteSave(); });
    tools->statusLabel = AddText(Make("Status", window, Rect("status")), "", 40.0f, kSlate);
    AddButton(Make("Close", window, Rect("close")), "close")->AddListener([tools] {
        tools->OnClick_Close();
    });
    // Comes after every text, label and button of the panel has been assigned, so the panel is
    // refreshed in its complete state.
    tools->Refresh();

    GameObject* test = Panel("PanelTest", v_.String("/testPanel/title"), &window);
    auto* testTools = test->AddComponent<TestPanel>();
    testTools->events = v_.Strings("/testPanel/events");
    // Two rows fit above the store links.
    if (testTools->events.empty() || testTools->events.size() > 2) {
        Fail("/testPanel/events", "needs one or two event names, one control each");
    }
    testTools->textSent = v_.String("/testPanel/sent");
    AddText(Make("EventsTitle", window, Rect("heading")), v_.String("/testPanel/eventsTitle"),
            44.0f, kSlate);
    const std::string caption = v_.String("/testPanel/eventCaption");
    for (size_t i = 0; i < testTools->events.size(); ++i) {
        const std::string& event = testTools->events[i];
        if (event.empty()) {
            Fail("/testPanel/events", "an event needs a name");
        }
        Button* send = RowControl(window, "ButtonEvent" + std::to_string(i + 1),
                                  static_cast<int>(i), "btn_green", &label);
        // Only the first "{0}" is replaced, and 3 is the length of that mark. "Send {0}" with the
        // event "harvest" becomes "Send harvest"; a caption without the mark is shown unchanged on
        // each row.
        std::string text = caption;
        if (const size_t at = text.find("{0}"); at != std::string::npos) {
            text.replace(at, 3, event);
        }
        label->text = text;
        // Passes the position in events, counted from 0, whereas the store links below pass a
        // number counted from 1.
        send->AddListener([testTools, i] { testTools->OnClick_SendEvent(i); });
    }
    testTools->rateMe = Need("RateMe")->GetComponent<RateMe>();
    testTools->textOpened = v_.String("/testPanel/opened");
    AddText(Make("LinksTitle", window, Rect("linksHeading")), v_.String("/testPanel/linksTitle"),
            44.0f, kSlate);
    const LayoutRect link = Rect("firstLink");
    const float linkStep = static_cast<float>(v_.Number("/layout/linkStep"));
    // Each link is placed linkStep further along x than the one before. From x -300 with a step of
    // 150 the five stand at -300, -150, 0, 150 and 300.
    for (int n = 1; n <= 5; ++n) {
        LayoutRect rect = link;
        rect.position.x += linkStep * static_cast<float>(n - 1);
        Button* open = AddButton(Make("ButtonLink" + std::to_string(n), window, rect), "btn_round");
        AddText(Make("Label", open->gameObject, {{0.0f, 4.0f}, rect.size}), std::to_string(n),
                48.0f, kBrown);
        open->AddListener([testTools, n] { testTools->OnClick_StoreLink(n); });
    }
    testTools->statusLabel = AddText(Make("Status", window, Rect("status")), "", 40.0f, kSlate);
    AddButton(Make("Close", window, Rect("close")), "close")->AddListener([testTools] {
        testTools->OnClick_Close();
    });

    // The test gate goes in first, so that the developer gate ends up right after the background.
    BuildGate<OpenTestPanel>("TestGate", "testGate", test);
    // Taking index 1 as well moves the test gate up to index 2. Where zones of the two gates
    // overlap, the test gate's are therefore on top.
    auto* developerGate =
        BuildGate<HiddenDeveloperPanel>("DeveloperGate", "developerGate", developer);
    developerGate->openWithKey = v_.Bool("/developerGate/openWithKey");

    // Both panels are appended after those the manager already lists.
    uiManager->panels.push_back(developer);
    uiManager->panels.push_back(test);
}

}  // namespace

std::filesystem::path DevToolsValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "devtools.json";
}

// The builder lives for this call only. The listeners it leaves behind capture components and
// plain values, never the builder itself.
void BuildDevToolsScene(Scene& scene, const SceneValues& values) {
    DevToolsBuilder(scene, values).Build();
}

}  // namespace quillow
