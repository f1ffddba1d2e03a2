#pragma once

#include <vector>

#include "core/UpdateData.h"
#include "platform/Component.h"

namespace quillow {

class GameObject;

// Spawns the workers from the WORKER track and keeps lower workers drawn over higher ones.
class SetupWorld : public Behaviour<SetupWorld> {
  public:
    // In spawn order.
    std::vector<GameObject*> Workers;
    GameObject* rootWorkersSpawn = nullptr;
    GameObject* pointSpawn = nullptr;
    int indexSpawn = 0;

    void SpawnLoadWorkers(UpdateData::Update& update);
    void SpawnWorker(UpdateData::Update& update);

    void Update() override;

  private:
    void Spawn(int templateIndex, UpdateData::Update& update);
    void CountHired();

    std::vector<GameObject*> byHeight_;
};

}  // namespace quillow
