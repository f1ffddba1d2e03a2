#include "app/TutorialDump.h"

#include "app/StateDump.h"
#include "panels/QuillowTutorial.h"
#include "panels/Step.h"
#include "panels/Tutorial.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace quillow {

namespace {

Json Shown(const GameObject* message) {
    return message != nullptr ? Json(message->activeInHierarchy()) : Json(nullptr);
}

Json TutorialSection(const DumpContext& context) {
    const Scene* scene = context.engine.scene();
    const GameObject* o = scene != nullptr ? scene->Find("QuillowTutorial") : nullptr;
    const QuillowTutorial* guide = o != nullptr ? o->GetComponent<QuillowTutorial>() : nullptr;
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

}  // namespace

void AddTutorialDumpSections(StateDump& dump) {
    dump.Add("tutorial", [](const DumpContext& context) { return TutorialSection(context); });
    dump.Add("stepGuide", [](const DumpContext&) { return StepGuideSection(); });
}

}  // namespace quillow
