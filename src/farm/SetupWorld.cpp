/*
 * Creates workers from two alternating templates and reorders them by height every frame.
 * SpawnLoadWorkers creates as many as the track says and SpawnWorker adds one; both go through
 * Spawn, which appends to Workers and hands the new worker its track. Update sorts a separate
 * list, so Workers itself keeps its order.
 */
#include "farm/SetupWorld.h"

#include <algorithm>
#include <stdexcept>

#include "core/GameManager.h"
#include "farm/Worker.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "services/StatisticsManager.h"

namespace quillow {

void SetupWorld::Spawn(int templateIndex, UpdateData::Update& update) {
    GameObject* prefab = GameManager::In->PrefabsWorkers.at(static_cast<size_t>(templateIndex));
    if (prefab == nullptr || rootWorkersSpawn == nullptr || pointSpawn == nullptr) {
        throw std::logic_error(
            "scene set-up: SetupWorld needs two worker templates, a container "
            "and a spawn point");
    }
    indexSpawn = templateIndex;
    GameObject* worker = engine().Instantiate(*prefab, rootWorkersSpawn, pointSpawn->position());
    worker->localRotation = 0.0f;
    Workers.push_back(worker);
    if (auto* behaviour = worker->GetComponent<Worker>()) {
        behaviour->UpdateWorker = &update;
    }
}

void SetupWorld::CountHired() {
    // Spawns in the first 3 seconds of the level stay out of the statistic.
    if (Time().timeSinceLevelLoad > 3.0 && StatisticsManager::Instance != nullptr) {
        StatisticsManager::Instance->Increase("Workers", 1.0);
    }
}

void SetupWorld::SpawnLoadWorkers(UpdateData::Update& update) {
    const int count = static_cast<int>(update.GetData(0, 0));
    for (int i = 0; i < count; ++i) {
        Spawn(i % 2, update);
    }
    CountHired();
}

void SetupWorld::SpawnWorker(UpdateData::Update& update) {
    const int x = static_cast<int>(update.GetData(0, 0));
    // The track must already include the new worker. A value of 3 gives template 0, the same one
    // the loading loop gives its third worker, at i = 2.
    Spawn(~x & 1, update);
    CountHired();
}

void SetupWorld::Update() {
    byHeight_.assign(Workers.begin(), Workers.end());
    // The highest worker gets index 0. Workers at equal height stay in spawn order, so they do not
    // swap places between frames.
    std::stable_sort(
        byHeight_.begin(), byHeight_.end(),
        [](const GameObject* a, const GameObject* b) { return a->position().y > b->position().y; });
    for (size_t rank = 0; rank < byHeight_.size(); ++rank) {
        byHeight_[rank]->SetSiblingIndex(static_cast<int>(rank));
    }
}

}  // namespace quillow
