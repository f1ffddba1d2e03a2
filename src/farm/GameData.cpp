/*
 * Records the field's cells and gives each one's Plant its crop kind, from the upgraded-cell count
 * in the track passed in. SetupPlants goes over the whole field; ChangePlants touches just the
 * last four cells of the new count.
 */
#include "farm/GameData.h"

#include <stdexcept>

#include "farm/Plant.h"
#include "platform/GameObject.h"

namespace quillow {

namespace {
Plant& PlantOf(GameObject* cell) {
    Plant* plant = cell->GetComponent<Plant>();
    if (plant == nullptr) {
        throw std::logic_error("scene set-up: cell \"" + cell->Path() + "\" has no Plant");
    }
    return *plant;
}
}  // namespace

void GameData::SetupPlants(UpdateData::Update& update) {
    const int n = static_cast<int>(update.GetData(0, 0));
    if (n != 0) {
        amountUniauePlants = n - 1;
    }
    // Cells has a fixed size, so a larger container would be written past its end by the loop
    // below.
    if (rootCells == nullptr || rootCells->childCount() > kCellCount) {
        throw std::logic_error(
            "scene set-up: the field needs a cell container of at most 100 cells");
    }
    if (n != 0 && Plants.size() < 2) {
        throw std::logic_error("scene set-up: the field needs two crop kinds");
    }
    for (int i = 0; i < rootCells->childCount(); ++i) {
        GameObject* cell = rootCells->GetChild(i);
        Cells[static_cast<size_t>(i)] = cell;
        // With n = 8, cells 0 to 7 take kind 1 and the rest kind 0; with n = 0 all take kind 0.
        PlantOf(cell).SetKind(Plants.at(n != 0 && i <= n - 1 ? 1 : 0));
    }
}

void GameData::ChangePlants(UpdateData::Update& update) {
    const int n = static_cast<int>(update.GetData(0, 0));
    amountUniauePlants = n;
    // When n has risen to 8, this covers cells 4 to 7.
    for (int i = n - 4; i <= n - 1; ++i) {
        GameObject* cell = rootCells->GetChild(i);
        Cells[static_cast<size_t>(i)] = cell;
        Plant& plant = PlantOf(cell);
        plant.SetKind(Plants.at(1));
        plant.Replant();
    }
}

void GameData::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
