#pragma once

#include <array>
#include <vector>

#include "core/UpdateData.h"
#include "farm/PlantData.h"
#include "platform/Component.h"

namespace quillow {

class GameObject;

// The field: its 100 cells in child order and the two crop kinds. The FIELD track decides how
// many of the first cells grow the upgraded kind.
class GameData : public Behaviour<GameData> {
  public:
    static constexpr int kCellCount = 100;

    // Published by the game root.
    static inline GameData* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    std::array<GameObject*, kCellCount> Cells{};
    // Entry 0 the basic crop, entry 1 the upgraded one; never resized once the scene is built,
    // since every cell points into it.
    std::vector<PlantData> Plants;
    GameObject* rootCells = nullptr;
    int amountUniauePlants = 0;

    // At start: the first 4 x FIELD level cells get the upgraded kind.
    void SetupPlants(UpdateData::Update& update);
    // After a FIELD level is bought: the next four cells switch kind and replant.
    void ChangePlants(UpdateData::Update& update);

    void OnDestroy() override;
};

}  // namespace quillow
