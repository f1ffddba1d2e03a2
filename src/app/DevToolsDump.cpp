/*
 * Writes the developer tools' state as one section: the two code gates, the two panels and the
 * frame-time overlay. Each part is looked up by object name and becomes null when it is absent, so
 * the keys stay the same whenever there is a scene. Small helpers turn labels and gates into JSON,
 * and the overlay's layout is computed for a fixed screen size to keep dumps comparable between
 * machines.
 */
#include "app/DevToolsDump.h"

#include "app/StateDump.h"
#include "devtools/DeveloperPanel.h"
#include "devtools/FPSDisplay.h"
#include "devtools/HiddenDeveloperPanel.h"
#include "devtools/OpenTestPanel.h"
#include "devtools/TestPanel.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

// The screen the overlay is laid out for in the dump: the reference canvas, one unit a pixel.
constexpr int kDumpScreenWidth = 1080;
constexpr int kDumpScreenHeight = 1920;

// Null means that there is no label; an empty string means a label that shows nothing.
Json LabelOf(const Text* label) {
    return label != nullptr ? Json(label->text) : Json(nullptr);
}

// How many digits have been entered, and whether the panel is up; the code and the digits
// themselves stay out of every output.
template <typename Gate>
Json GateEntry(const Gate* gate) {
    // One template serves both gate types, since each has an inputPassword and a testPanel;
    // renaming either member in one type breaks its use here.
    if (gate == nullptr) {
        return nullptr;
    }
    Json entry = Json::object();
    entry["entered"] = gate->inputPassword.size();
    // Activity in the hierarchy also takes the parents into account: a panel switched on under a
    // hidden parent counts as closed.
    entry["open"] = gate->testPanel != nullptr && gate->testPanel->activeInHierarchy();
    return entry;
}

Json DevToolsSection(const DumpContext& context) {
    const Scene* scene = context.engine.scene();
    // Without a scene the whole section is null, as opposed to a section of null entries.
    if (scene == nullptr) {
        return nullptr;
    }
    Json section = Json::object();
    section["developerGate"] = GateEntry(FindPart<HiddenDeveloperPanel>(context, "DeveloperGate"));
    section["testGate"] = GateEntry(FindPart<OpenTestPanel>(context, "TestGate"));

    const DeveloperPanel* developer = FindPart<DeveloperPanel>(context, "PanelDeveloper");
    if (developer != nullptr) {
        Json panel = Json::object();
        panel["deleteArmed"] = developer->deleteArmed;
        panel["reminders"] = LabelOf(developer->remindersLabel);
        panel["fps"] = LabelOf(developer->fpsLabel);
        panel["delete"] = LabelOf(developer->deleteLabel);
        panel["status"] = LabelOf(developer->statusLabel);
        section["developerPanel"] = panel;
    } else {
        section["developerPanel"] = nullptr;
    }
    const TestPanel* test = FindPart<TestPanel>(context, "PanelTest");
    if (test != nullptr) {
        Json panel = Json::object();
        panel["events"] = test->events;
        panel["status"] = LabelOf(test->statusLabel);
        section["testPanel"] = panel;
    } else {
        section["testPanel"] = nullptr;
    }

    const FPSDisplay* fps = FindPart<FPSDisplay>(context, "FPSDisplay");
    if (fps != nullptr) {
        // The layout is asked for even when the overlay is off; the `shown` entry tells whether
        // the player sees it.
        const GuiLabel label = fps->LabelFor(kDumpScreenWidth, kDumpScreenHeight);
        Json overlay = Json::object();
        overlay["shown"] = fps->isActiveAndEnabled();
        // Widened without rounding, so the digits of the float's binary value show. The braces
        // would refuse a narrowing conversion.
        overlay["deltaTime"] = double{fps->deltaTime};
        overlay["text"] = label.text;
        // Four plain numbers in braces become a JSON array, in the order x, y, width, height.
        overlay["rect"] = {label.rect.x, label.rect.y, label.rect.width, label.rect.height};
        overlay["fontSize"] = label.fontSize;
        section["fps"] = overlay;
    } else {
        section["fps"] = nullptr;
    }
    return section;
}

}  // namespace

void AddDevToolsDumpSections(StateDump& dump) {
    dump.Add("devtools", [](const DumpContext& context) { return DevToolsSection(context); });
}

}  // namespace quillow
