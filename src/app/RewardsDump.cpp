/*
 * Reports the reward panels, the offline time boost and the open worlds as four sections of a
 * state dump. Three sections read static state and ignore the context; the worlds section uses the
 * context's scene and preference store. The values are read when a dump calls back, not at
 * registration.
 */
#include "app/RewardsDump.h"

#include "app/StateDump.h"
#include "core/GameManager.h"
#include "core/Lvl.h"
#include "core/UIChoiceFactory.h"
#include "panels/MoveToCoinsTopPanel.h"
#include "panels/UIGetBonusCoins.h"
#include "persistence/TimeBoostOffline.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

// A null panel and a panel without the component give the same null entry, so callers can pass on
// a pointer that is not set.
Json BonusPanel(const GameObject* panel) {
    const UIGetBonusCoins* bonus =
        panel != nullptr ? panel->GetComponent<UIGetBonusCoins>() : nullptr;
    if (bonus == nullptr) {
        return nullptr;
    }
    Json entry = Json::object();
    entry["open"] = panel->activeInHierarchy();
    entry["FreeCoins"] = bonus->FreeCoins;
    entry["AdsCoins"] = bonus->AdsCoins;
    return entry;
}

Json BonusPanelsSection() {
    Json panels = Json::object();
    panels["PanelBonusLvlUp"] = BonusPanel(Lvl::In != nullptr ? Lvl::In->PanelBonusLvlUp : nullptr);
    panels["PanelOfflineEarnings"] =
        BonusPanel(GameManager::In != nullptr ? GameManager::In->panelOfflineEarnings : nullptr);
    return panels;
}

Json RewardPanelSection() {
    const MoveToCoinsTopPanel* panel =
        GameManager::In != nullptr ? GameManager::In->rewardPanel : nullptr;
    // The close button's object supplies the open state below, so without the button there is
    // nothing to report.
    if (panel == nullptr || panel->buttonClosePanelReward == nullptr) {
        return nullptr;
    }
    Json entry = Json::object();
    entry["open"] = panel->buttonClosePanelReward->gameObject->activeInHierarchy();
    entry["rewardCoins"] = panel->rewardCoins;
    return entry;
}

// The two static counters are written with or without a game manager; only `OfflineTime` needs one
// and is null otherwise.
Json TimeBoostSection() {
    Json entry = Json::object();
    entry["TotalSecons"] = TimeBoostOffline::TotalSecons;
    entry["ClosedSeconds"] = TimeBoostOffline::ClosedSeconds;
    entry["OfflineTime"] =
        GameManager::In != nullptr ? Json(GameManager::In->OfflineTime) : Json(nullptr);
    return entry;
}

Json WorldsSection(const DumpContext& context) {
    const Scene* scene = context.engine.scene();
    const GameObject* panel = scene != nullptr ? scene->Find("PanelWorlds") : nullptr;
    const UIChoiceFactory* chooser =
        panel != nullptr ? panel->GetComponent<UIChoiceFactory>() : nullptr;
    if (chooser == nullptr) {
        return nullptr;
    }
    // A copy reads the store, so the dump leaves the chooser's own work values alone.
    UIChoiceFactory probe(*chooser);
    probe.ReadStoredWorlds(*context.engine.platform().prefs);
    // World 0 is listed without a test. `IsOpen(i)` decides about world i + 1, so with three
    // entries in `worldLevels` the loop asks about 0 and 1 and can add 1 and 2. With no entries 1
    // < 0 is false, and the list stays at world 0.
    Json open = Json::array({0});
    for (int i = 0; i + 1 < static_cast<int>(probe.worldLevels.size()); ++i) {
        if (probe.IsOpen(i)) {
            open.push_back(i + 1);
        }
    }
    Json entry = Json::object();
    entry["chooserOpen"] = panel->activeInHierarchy();
    entry["open"] = open;
    return entry;
}

}  // namespace

void AddRewardsDumpSections(StateDump& dump) {
    dump.Add("bonusPanels", [](const DumpContext&) { return BonusPanelsSection(); });
    dump.Add("rewardPanel", [](const DumpContext&) { return RewardPanelSection(); });
    dump.Add("offlineTimeBoost", [](const DumpContext&) { return TimeBoostSection(); });
    dump.Add("worlds", [](const DumpContext& context) { return WorldsSection(context); });
}

}  // namespace quillow
