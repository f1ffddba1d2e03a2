/*
 * Reports the booster rotation, the rewarded video flow and the frenzy bloom as sections of the
 * state dump. The callbacks read the static instances of BoostersManager, AdsManager and
 * FrenzyEffect at the time of the dump, and take the truck button from the scene and the delivered
 * count from the host. A missing manager empties the whole boosters section, but in the videos
 * section it empties just the two fields that need it.
 */
#include "app/VideosDump.h"

#include <string>

#include "ads/AdsManager.h"
#include "app/StateDump.h"
#include "boosters/BoostersManager.h"
#include "boosters/FrenzyEffect.h"
#include "boosters/Timer.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/headless/HeadlessHost.h"

namespace quillow {

namespace {

// Null covers both a missing button and a button without a Timer, so callers can pass the result
// of a lookup unchecked.
Json TimerEntry(const GameObject* button) {
    const Timer* timer = button != nullptr ? button->GetComponent<Timer>() : nullptr;
    if (timer == nullptr) {
        return nullptr;
    }
    Json entry = Json::object();
    entry["state"] = Timer::StateName(timer->state);
    entry["currentTimer"] = double{timer->currentTimer};
    entry["shown"] = button->activeInHierarchy();
    return entry;
}

Json BoostersSection(const DumpContext& context) {
    const BoostersManager* manager = BoostersManager::In;
    if (manager == nullptr) {
        return nullptr;
    }
    Json boosters = Json::object();
    Json types = Json::array();
    // Listed in the current shuffled order, so `currentIndexBooster` is a position in this array,
    // not a BoosterType value.
    for (BoosterType t : manager->types) {
        types.push_back(std::string(BoosterTypeName(t)));
    }
    boosters["types"] = types;
    boosters["currentIndexBooster"] = manager->currentIndexBooster;
    boosters["time"] = double{manager->time};
    boosters["frequency"] = double{manager->frequency};
    boosters["enabled"] = manager->enabled();
    Json timers = Json::object();
    // Names and buttons are matched by position: button 0 is "Profit", 1 is "Speed", 2 is "Grow".
    // Both arrays have three elements and must keep the same order.
    for (size_t i = 0; i < manager->buttonsBoosters.size(); ++i) {
        timers[std::string(kBoosterTypeNames[i])] = TimerEntry(manager->buttonsBoosters[i]);
    }
    const Scene* scene = context.engine.scene();
    // The truck's button is not among the manager's buttons, so it is found by object name.
    timers["Truck"] = TimerEntry(scene != nullptr ? scene->Find("BoosterTruck") : nullptr);
    boosters["timers"] = timers;
    return boosters;
}

Json VideosSection(const DumpContext& context) {
    Json videos = Json::object();
    const AdsManager* ads = AdsManager::In;
    videos["currentVideoType"] =
        ads != nullptr ? Json(std::string(VideoTypeName(ads->currentVideoType))) : Json(nullptr);
    videos["lookedVideo"] = ads != nullptr ? Json(ads->lookedVideo) : Json(nullptr);
    Json requests = Json::array();
    // The request list is static, so it is reported even when no AdsManager exists.
    for (const AdsManager::VideoRequest& r : AdsManager::requests) {
        Json entry = Json::object();
        entry["purpose"] = std::string(VideoTypeName(r.purpose));
        entry["ended"] = AdsManager::EndingName(r.ending);
        entry["ignored"] = r.ignoredEvents;
        requests.push_back(entry);
    }
    videos["requests"] = requests;
    videos["delivered"] = context.host.ads.delivered;
    return videos;
}

}  // namespace

void AddVideosDumpSections(StateDump& dump) {
    dump.Add("boosters", BoostersSection);
    dump.Add("videos", VideosSection);
    dump.Add("frenzy", [](const DumpContext&) {
        const FrenzyEffect* frenzy = FrenzyEffect::Instance;
        if (frenzy == nullptr || frenzy->bloomOptimized == nullptr) {
            // Wrapped in Json so that both returns give the lambda the same deduced type.
            return Json(nullptr);
        }
        return Json(frenzy->bloomOptimized->enabled());
    });
}

}  // namespace quillow
