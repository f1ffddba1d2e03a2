/*
 * Builds the "statistics" and "settings" sections of a state dump from live game objects. Each
 * section is a function that StateDump calls with the current context, so values are read when the
 * dump is built and not when the section is added. The statistics come from a global instance,
 * while the settings are looked up in the running scene, and either section becomes JSON null when
 * its source is absent.
 */
#include "app/StatsDump.h"

#include "app/StateDump.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/headless/HeadlessHost.h"
#include "services/AudioSource.h"
#include "services/MyNotificationsManager.h"
#include "services/Playtime.h"
#include "services/Settings.h"
#include "services/StatisticsManager.h"
#include "services/VibrationsManager.h"

namespace quillow {

namespace {

// A missing panel reads as closed, and so does an active one under an inactive parent.
bool PanelOpen(const DumpContext& context, const char* panel) {
    const GameObject* o = FindInScene(context, panel);
    return o != nullptr && o->activeInHierarchy();
}

Json StatisticsSection(const DumpContext& context) {
    const StatisticsManager* statistics = StatisticsManager::Instance;
    if (statistics == nullptr) {
        // A null pointer converts to JSON null here, so the key still appears in the dump.
        return nullptr;
    }
    Json counters = Json::object();
    for (const auto& entry : statistics->Entries) {
        // Keyed by name: if two entries share one, the later value replaces the earlier.
        counters[entry.Name] = entry.Value;
    }
    Json section = Json::object();
    section["open"] = PanelOpen(context, "PanelStatistics");
    section["counters"] = counters;
    // A static value, not part of the statistics instance, yet shown only when that instance
    // exists.
    section["playTime"] = Playtime::playTime;
    return section;
}

Json SettingsSection(const DumpContext& context) {
    const Settings* settings = FindPart<Settings>(context, "Settings");
    if (settings == nullptr) {
        return nullptr;
    }
    Json section = Json::object();
    section["open"] = PanelOpen(context, "PanelSettings");
    section["musicOn"] = settings->musicOn;
    section["soundOn"] = settings->soundOn;
    section["vibrationOn"] = settings->vibrationOn;
    section["notificationOn"] = settings->notificationOn;
    section["largeText"] = settings->largeText;
    section["reduceMotion"] = settings->reduceMotion;
    // Both branches are wrapped in Json because the conditional operator needs one common type.
    // Null means there is no audio source, which differs from a volume of 0.
    section["musicVolume"] =
        settings->musicAS != nullptr ? Json(settings->musicAS->volume()) : Json(nullptr);
    section["soundVolume"] =
        settings->soundsAS != nullptr ? Json(settings->soundsAS->volume()) : Json(nullptr);
    // Read from the manager itself, apart from the vibrationOn setting above, so a script can
    // check that the two agree.
    section["vibrationEnabled"] = VibrationsManager::Instance != nullptr
                                      ? Json(VibrationsManager::Instance->_enabled)
                                      : Json(nullptr);
    section["notificationsEnabled"] =
        settings->notificationsManager != nullptr
            ? Json(settings->notificationsManager->notificationsEnabled)
            : Json(nullptr);
    section["urlsOpened"] = context.host.urlOpener.opened;
    return section;
}

}  // namespace

void AddStatsDumpSections(StateDump& dump) {
    // The lambdas capture nothing, so the dump can be built for whatever context it is given
    // later.
    dump.Add("statistics", [](const DumpContext& context) { return StatisticsSection(context); });
    dump.Add("settings", [](const DumpContext& context) { return SettingsSection(context); });
}

}  // namespace quillow
