/*
 * Reports the tutorial state in three dump sections that find their data in different ways. The
 * new player's guide is looked up by object name in the current scene, the step guide is read from
 * the static Tutorial::In, and the shine effects are collected by walking the scene's objects. The
 * shines section then adds the view of ShiningManager, so the effects present in the scene can be
 * compared with the controls the manager knows.
 */
#include "app/TutorialDump.h"

#include "app/StateDump.h"
#include "panels/QuillowTutorial.h"
#include "panels/ShineEffect.h"
#include "panels/ShiningManager.h"
#include "panels/Step.h"
#include "panels/Tutorial.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace quillow {

namespace {

// Null stands for a message that is not assigned, false for one that exists but is not showing.
Json Shown(const GameObject* message) {
    return message != nullptr ? Json(message->activeInHierarchy()) : Json(nullptr);
}

Json TutorialSection(const DumpContext& context) {
    const Scene* scene = context.engine.scene();
    const GameObject* o = scene != nullptr ? scene->Find("QuillowTutorial") : nullptr;
    const QuillowTutorial* guide = o != nullptr ? o->GetComponent<QuillowTutorial>() : nullptr;
    // One test covers three cases: no scene, no object of that name, and an object without the
    // component.
    if (guide == nullptr) {
        return nullptr;
    }
    Json shown = Json::object();
    shown["welcome"] = Shown(guide->welcomeMessage);
    shown["swipe"] = Shown(guide->swipeMessage);
    shown["upgrade"] = Shown(guide->upgradeMessage);
    Json section = Json::object();
    section["step"] = guide->step;
    section["shown"] = shown;
    // True while the delayed ShowSwipe call is still waiting to run, a state the `shown` flags
    // alone cannot tell.
    section["swipePending"] = guide->IsInvoking("ShowSwipe");
    return section;
}

Json StepGuideSection() {
    const Tutorial* tutorial = Tutorial::In;
    if (tutorial == nullptr) {
        return nullptr;
    }
    Json section = Json::object();
    section["CurrentStep"] = StepName(tutorial->CurrentStep);
    section["Finished"] = tutorial->Finished;
    section["OpenPanelEarnings"] = tutorial->OpenPanelEarnings;
    return section;
}

Json ShinesSection(const DumpContext& context) {
    const Scene* scene = context.engine.scene();
    if (scene == nullptr) {
        return nullptr;
    }
    Json effects = Json::object();
    scene->ForEachObject([&](GameObject& o) {
        const ShineEffect* effect = o.GetComponent<ShineEffect>();
        if (effect == nullptr) {
            // Leaves the callback for this object alone; the walk goes on with the next one.
            return;
        }
        Json entry = Json::object();
        entry["shouldPlayEffect"] = effect->shouldPlayEffect;
        entry["isPlaying"] = effect->isPlaying;
        entry["x"] =
            effect->shine != nullptr ? Json(effect->shine->localPosition.x) : Json(nullptr);
        entry["cachedXPos"] = effect->cachedXPos;
        // The path is the key, so of two objects with the same path the one visited last is kept.
        effects[o.Path()] = entry;
    });
    Json section = Json::object();
    section["effects"] = effects;
    const ShiningManager* manager = ShiningManager::In;
    // A missing manager makes just this field null; the effects already collected are still
    // returned.
    if (manager == nullptr) {
        section["manager"] = nullptr;
        return section;
    }
    Json controls = Json::object();
    // Covers the Shine values 0 to 4. The bound is written by hand, so a value added to the
    // enumeration appears in the dump after this number is raised.
    for (int i = 0; i < 5; ++i) {
        const auto shine = static_cast<Shine>(i);
        const ShineEffect* effect = manager->EffectOf(shine);
        Json entry = Json::object();
        entry["enabled"] = manager->EnabledOf(shine);
        entry["control"] = effect != nullptr ? Json(effect->gameObject->Path()) : Json(nullptr);
        controls[ShineName(shine)] = entry;
    }
    section["manager"] = controls;
    return section;
}

}  // namespace

void AddTutorialDumpSections(StateDump& dump) {
    dump.Add("tutorial", [](const DumpContext& context) { return TutorialSection(context); });
    dump.Add("stepGuide", [](const DumpContext&) { return StepGuideSection(); });
    dump.Add("shines", [](const DumpContext& context) { return ShinesSection(context); });
}

}  // namespace quillow
