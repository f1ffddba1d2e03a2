/*
 * Adds the remote configuration components to a world scene, together with a hidden panel that
 * shows their diagnostic text. The manager, the handler and the cohort component write to one
 * shared text object that is itself not drawn, and the debug panel has both that record and the
 * visible label. Taps on the settings panel's version label go to the debug panel, which can open
 * the window. The settings panel and the UI manager's object must therefore exist before this
 * runs.
 */
#include "scenes/ConfigScene.h"

#include <stdexcept>
#include <string>

#include "config/ABTestsManager.h"
#include "config/ConfigDebugPanel.h"
#include "config/ConfigHandler.h"
#include "config/ConfigManager.h"
#include "config/RemoteConfigLoader.h"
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
const Color kDim{0.0f, 0.0f, 0.0f, 0.713f};

// Throws a logic error, since a missing object means the scene was built in the wrong order or
// without a part. Bad values raise a runtime error instead.
GameObject* Need(Scene& scene, const std::string& path) {
    GameObject* o = scene.Find(path);
    if (o == nullptr) {
        throw std::logic_error("scene set-up: the world scene has no object \"" + path + "\"");
    }
    return o;
}

}  // namespace

std::filesystem::path ConfigValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "config.json";
}

void BuildConfigScene(Scene& scene, const SceneValues& v) {
    GameObject* canvas = Need(scene, "Canvas");
    // Holds the values by reference, so it may be used only while the build runs and must not be
    // captured by a listener.
    auto rect = [&v](const std::string& key) { return v.Rect("/layout/" + key); };

    GameObject* panel =
        MakeObject(scene, "PanelRemoteConfig", canvas, {{0.0f, 0.0f}, {1080.0f, 1920.0f}});
    // Has no sprite, only a dark tint over the full 1080 by 1920 canvas, and it takes taps so that
    // they do not reach what lies beneath.
    AddImage(panel, "", true)->color = kDim;
    GameObject* window = MakeObject(scene, "Window", panel, rect("window"));
    AddImage(window, "panel");
    AddText(MakeObject(scene, "Title", window, rect("title")), "CONFIGURATION", 64.0f, kBrown);
    Button* close = AddButton(MakeObject(scene, "Close", window, rect("close")), "close");
    close->AddListener([panel] {
        if (SoundManager::Instance != nullptr) {
            SoundManager::Instance->PlaySound(Sounds::ClosePanel);
        }
        panel->SetActive(false);
    });
    const float fontSize = static_cast<float>(v.Number("/debugPanel/fontSize"));
    Text* shown = AddText(MakeObject(scene, "Log", window, rect("log")), "", fontSize, kBrown,
                          TextAlign::Left);
    // Hidden once its contents are made; the pointers to the panel and its label stay valid while
    // it is inactive.
    panel->SetActive(false);

    // Every step of the three components appends to this one record; the panel shows its tail.
    GameObject* configObject = MakeObject(scene, "RemoteConfig", nullptr);
    Text* debugText = AddText(MakeObject(scene, "DebugText", configObject), "", fontSize);
    // Disabled as a component, not as an object: the text keeps collecting lines but is not drawn.
    debugText->SetEnabled(false);
    auto* manager = configObject->AddComponent<ConfigManager>();
    manager->debugText = debugText;
    configObject->AddComponent<ConfigHandler>()->debugText = debugText;
    auto* abTests = configObject->AddComponent<ABTestsManager>();
    abTests->debugText = debugText;
    configObject->AddComponent<RemoteConfigLoader>();

    auto* debugPanel = configObject->AddComponent<ConfigDebugPanel>();
    debugPanel->panel = panel;
    debugPanel->debugText = debugText;
    debugPanel->shownText = shown;
    debugPanel->tapsToOpen = v.Int("/debugPanel/tapsToOpen");
    debugPanel->tapWindowSeconds = static_cast<float>(v.Number("/debugPanel/tapWindowSeconds"));
    debugPanel->maxLines = v.Int("/debugPanel/maxLines");
    // Zero taps or zero lines would leave the gate or the log without meaning, so 1 is the least
    // for both. The values are tested before the gate's listener is bound.
    if (debugPanel->tapsToOpen < 1 || debugPanel->maxLines < 1) {
        throw std::runtime_error("scene values: " + v.file().string() +
                                 ": /debugPanel: tapsToOpen and maxLines must be at least 1");
    }

    // The version label is the panel's hidden gate.
    GameObject* version = Need(scene, "PanelSettings/Window/versionText");
    abTests->versionText = version->GetComponent<Text>();
    // A label does not take taps unless told to, and the button added next would otherwise never
    // be hit.
    version->GetComponent<Text>()->raycastTarget = true;
    version->AddComponent<Button>()->AddListener([debugPanel] { debugPanel->OnClick_Gate(); });

    if (auto* uiManager = Need(scene, "UIManager")->GetComponent<UIManager>()) {
        // Registered with the UI manager's panels, so this window is handled along with the
        // others. A missing component is tolerated here, though a missing object is not.
        uiManager->panels.push_back(panel);
    }
}

}  // namespace quillow
