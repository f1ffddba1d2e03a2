/*
 * Builds two JSON sections of a state dump from the components on the scene's "RemoteConfig"
 * object, the preference store and the host. Registration only hands over callbacks; each looks
 * the object up again through the context when it is called, so no pointer is held here between
 * dumps. A section that lacks a component it needs is null as a whole, while a missing text label
 * makes only its own field null.
 */
#include "app/RemoteDump.h"

#include "app/StateDump.h"
#include "config/ABTestsManager.h"
#include "config/ConfigHandler.h"
#include "config/ConfigManager.h"
#include "config/RemoteConfigLoader.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {

namespace {

// Null both without a scene and without the object, so callers have one pointer to test.
const GameObject* ConfigObject(const DumpContext& context) {
    const Scene* scene = context.engine.scene();
    return scene != nullptr ? scene->Find("RemoteConfig") : nullptr;
}

Json Values(const ParamList& list) {
    Json values = Json::object();
    // Entries are keyed by name, so if a name came twice the later value would replace the earlier
    // one.
    for (const auto& [name, value] : list) {
        values[name] = value;
    }
    return values;
}

Json RemoteConfigSection(const DumpContext& context) {
    const GameObject* o = ConfigObject(context);
    const auto* manager = o != nullptr ? o->GetComponent<ConfigManager>() : nullptr;
    const auto* handler = o != nullptr ? o->GetComponent<ConfigHandler>() : nullptr;
    const auto* loader = o != nullptr ? o->GetComponent<RemoteConfigLoader>() : nullptr;
    // The fields below read from all three components, so a partial set gives null for the whole
    // section.
    if (manager == nullptr || handler == nullptr || loader == nullptr) {
        return nullptr;
    }
    Json section = Json::object();
    section["settled"] = loader->settled;
    section["document"] = ConfigSourceName(loader->documentSource);
    section["fetchError"] = loader->fetchError;
    section["fetches"] = context.host.remoteConfig.fetches;
    const DataFolder* files = context.engine.platform().files;
    // Tells only that the cache file exists, not that its content is usable. Without a data folder
    // it is false.
    section["cached"] = files != nullptr && files->Exists(ConfigManager::kCacheFile);
    Json inForce = Json::object();
    for (const auto& v : handler->values) {
        inForce[v.name] = {{"value", v.value}, {"source", ConfigSourceName(v.source)}};
    }
    section["inForce"] = inForce;
    Json paramethers = Json::object();
    for (const auto& [name, value] : manager->Config.Paramethers) {
        paramethers[name] = {{"value", value},
                             {"source", ConfigSourceName(manager->Config.SourceOf(name))}};
    }
    section["Paramethers"] = paramethers;
    Json cohorts = Json::array();
    for (const ABTest& cohort : manager->Config.aBTests) {
        cohorts.push_back({{"id", cohort.id},
                           {"CohortWeight", double{cohort.CohortWeight}},
                           {"values", Values(cohort.Paramethers)}});
    }
    section["aBTests"] = cohorts;
    // Both branches are wrapped in Json because the conditional operator needs one common type for
    // a string and a null.
    section["debugText"] =
        manager->debugText != nullptr ? Json(manager->debugText->text) : Json(nullptr);
    return section;
}

Json ABTestSection(const DumpContext& context) {
    const GameObject* o = ConfigObject(context);
    const auto* abTests = o != nullptr ? o->GetComponent<ABTestsManager>() : nullptr;
    const PrefStore* prefs = context.engine.platform().prefs;
    if (abTests == nullptr || prefs == nullptr) {
        return nullptr;
    }
    Json section = Json::object();
    // A key that is not stored shows as null, which keeps it apart from a stored empty string, or
    // from a stored 0 in the next field.
    section["ABTEST"] = prefs->HasKey(ABTestsManager::kKey)
                            ? Json(prefs->GetString(ABTestsManager::kKey))
                            : Json(nullptr);
    section["ABTestCurrentCohort"] = prefs->HasKey(ABTestsManager::kCohortKey)
                                         ? Json(prefs->GetInt(ABTestsManager::kCohortKey))
                                         : Json(nullptr);
    // Comes from the component in memory, not from the store like the two fields above, so the
    // dump can show them differing.
    section["currentCohort"] = abTests->currentCohort;
    section["versionText"] =
        abTests->versionText != nullptr ? Json(abTests->versionText->text) : Json(nullptr);
    return section;
}

}  // namespace

void AddRemoteDumpSections(StateDump& dump) {
    dump.Add("remoteConfig",
             [](const DumpContext& context) { return RemoteConfigSection(context); });
    dump.Add("abTest", [](const DumpContext& context) { return ABTestSection(context); });
}

}  // namespace quillow
