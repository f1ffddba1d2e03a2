/*
 * Reports the two drones and the reward panel as separate dump sections. A drone is found by its
 * object's name, and its state is read from the box it carries, because that child holds the
 * movement. The panel section instead goes through the static instances of the game manager and
 * the drone. Missing objects give null in place of an entry.
 */
#include "app/DroneDump.h"

#include "app/StateDump.h"
#include "core/GameManager.h"
#include "farm/Drone.h"
#include "farm/MoveDrone.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

Json DroneEntry(const Scene* scene, const char* name) {
    const GameObject* root = scene != nullptr ? scene->Find(name) : nullptr;
    const Drone* drone = root != nullptr ? root->GetComponent<Drone>() : nullptr;
    // One test covers a missing scene, object, component or box, since each earlier failure leaves
    // `drone` null.
    if (drone == nullptr || drone->objectAnim == nullptr) {
        return nullptr;
    }
    const GameObject* box = drone->objectAnim;
    const MoveDrone* move = box->GetComponent<MoveDrone>();
    // The box is active only while it flies, so its activity decides the state and no separate
    // flag is read.
    const bool flying = box->activeInHierarchy();
    Json entry = Json::object();
    entry["boxType"] = Drone::TypeName(drone->boxType);
    entry["state"] = flying ? "Flying" : "Waiting";
    entry["time"] = double{drone->time};
    entry["frequency"] = double{drone->frequency};
    // A waiting box never counts as planned, whatever its movement component still holds from an
    // earlier flight.
    entry["planned"] = flying && move != nullptr && move->Planned();
    entry["x"] = box->localPosition.x;
    entry["y"] = box->localPosition.y;
    // Without the movement component these two keys are left out altogether, not set to null.
    if (move != nullptr) {
        entry["endPos"] = Json::array({move->endPos.x, move->endPos.y});
        entry["FlightArea"] = Json::array({move->FlightArea.x, move->FlightArea.y});
    }
    return entry;
}

Json DronePanelSection() {
    // Describes whichever drone holds the static instance, which need not be one of the two named
    // in the other section.
    const Drone* drone = Drone::In;
    const GameObject* panel = GameManager::In != nullptr ? GameManager::In->panelDron : nullptr;
    if (drone == nullptr || panel == nullptr) {
        return nullptr;
    }
    Json entry = Json::object();
    entry["open"] = panel->activeInHierarchy();
    entry["rewardCoins"] = drone->rewardCoins;
    // A default-constructed Json is null, so a missing label differs from an empty one.
    entry["free"] =
        drone->textFreeRewardCoins != nullptr ? Json(drone->textFreeRewardCoins->text) : Json();
    entry["ads"] =
        drone->textAdsRewardCoins != nullptr ? Json(drone->textAdsRewardCoins->text) : Json();
    return entry;
}

}  // namespace

void AddDroneDumpSections(StateDump& dump) {
    dump.Add("drones", [](const DumpContext& context) {
        const Scene* scene = context.engine.scene();
        // Both keys are always written, so a script can test a drone's entry against null.
        Json drones = Json::object();
        drones["Coins"] = DroneEntry(scene, "DroneCoins");
        drones["Share"] = DroneEntry(scene, "DroneShare");
        return drones;
    });
    dump.Add("dronePanel", [](const DumpContext&) { return DronePanelSection(); });
}

}  // namespace quillow
