/*
 * Turns the visitors, the banker and the truck of a scene into JSON for the state dump.
 * AddFarmLifeDumpSections registers one function per section, and each looks its objects up again
 * from the context it is handed, so no scene pointer is kept from one dump to the next.
 */
#include "app/FarmLifeDump.h"

#include "app/StateDump.h"
#include "boosters/BoosterTruckSpeed.h"
#include "farm/BehaviorBanker.h"
#include "farm/Clients.h"
#include "farm/Visitor.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

Json VisitorsSection(const DumpContext& context) {
    const Clients* clients = FindPart<Clients>(context, "Visitors");
    if (clients == nullptr) {
        return nullptr;
    }
    Json visitors = Json::array();
    // Each slot gives one entry, null when the figure or its Visitor component is absent, so an
    // index in the dump matches the index in Clients::Visitors.
    for (const GameObject* figure : clients->Visitors) {
        const Visitor* visitor = figure != nullptr ? figure->GetComponent<Visitor>() : nullptr;
        if (visitor == nullptr) {
            visitors.push_back(nullptr);
            continue;
        }
        Json entry = Json::object();
        entry["shown"] = figure->activeInHierarchy();
        entry["state"] = PhaseName(visitor->phase());
        entry["Closed"] = visitor->Closed;
        entry["fill"] =
            visitor->heart != nullptr ? Json(visitor->heart->fillAmount) : Json(nullptr);
        entry["getProfit"] = visitor->getProfit;
        // Local coordinates: they are relative to the figure's parent, so moving the parent alone
        // does not change them.
        entry["x"] = figure->localPosition.x;
        entry["y"] = figure->localPosition.y;
        visitors.push_back(entry);
    }
    return visitors;
}

Json BankerSection(const DumpContext& context) {
    const BehaviorBanker* banker = FindPart<BehaviorBanker>(context, "Banker");
    if (banker == nullptr) {
        return nullptr;
    }
    Json entry = Json::object();
    entry["x"] = banker->gameObject->localPosition.x;
    entry["y"] = banker->gameObject->localPosition.y;
    entry["stage"] = banker->stage();
    entry["laps"] = banker->laps;
    entry["Profit"] = banker->Profit;
    return entry;
}

Json TruckSection(const DumpContext& context) {
    const GameObject* truck = FindInScene(context, "Truck");
    const BoosterTruckSpeed* booster = FindPart<BoosterTruckSpeed>(context, "BoosterTruck");
    // The truck object and its booster are looked up separately, and the section needs both.
    if (truck == nullptr || booster == nullptr) {
        return nullptr;
    }
    Json entry = Json::object();
    entry["x"] = truck->localPosition.x;
    const Animator* wheels = booster->carWheelsAnim;
    // Without an animator both wheel fields are false rather than null.
    entry["wheelsSpinning"] = wheels != nullptr && wheels->enabled();
    // Compares the direct parent by identity, so wheels nested one level deeper under the truck
    // count as not on it.
    entry["wheelsOnTruck"] =
        wheels != nullptr && wheels->gameObject != nullptr && wheels->gameObject->parent() == truck;
    return entry;
}

}  // namespace

void AddFarmLifeDumpSections(StateDump& dump) {
    dump.Add("visitors", [](const DumpContext& context) { return VisitorsSection(context); });
    dump.Add("banker", [](const DumpContext& context) { return BankerSection(context); });
    dump.Add("truck", [](const DumpContext& context) { return TruckSection(context); });
}

}  // namespace quillow
