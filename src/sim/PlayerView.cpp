/*
 * Answers a strategy's questions by reading the game's global objects afresh at each call, so an
 * answer holds only until the next frame runs. Where the object behind an answer does not exist
 * yet, the getters fall back to a plain value or an empty list. Shown() and Pressable() go through
 * Find(), which remembers the objects it has found. Those pointers die with their scene, so
 * SceneReplaced() must be called after a scene load and before the next lookup.
 */
#include "sim/PlayerView.h"

#include "core/GameManager.h"
#include "core/Lvl.h"
#include "core/UIChoiceFactory.h"
#include "core/UpdateData.h"
#include "farm/GameData.h"
#include "farm/Plant.h"
#include "farm/PlantData.h"
#include "panels/UIManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

namespace {
constexpr const char* kTrackNames[] = {"PROFIT", "WORKER", "FIELD"};
}

PlayerView::PlayerView(Engine& engine, const CoinLedger& ledger)
    : engine_(engine), ledger_(ledger) {}

double PlayerView::Coins() const {
    return GameManager::In != nullptr ? GameManager::In->coins : 0.0;
}

int PlayerView::World() const {
    return GameManager::currentIndexWorld;
}

int PlayerView::Level() const {
    return Lvl::In != nullptr ? Lvl::In->CurrentLvl : 1;
}

double PlayerView::ProfitBoost() const {
    return GameManager::In != nullptr ? GameManager::In->ProfitBoost : 2.0;
}

// Builds each key from the world index and a track name, such as "1WORKER" in world 1. A track
// missing from the table is left out, so callers should look at the key and not at the position in
// the list.
std::vector<PlayerView::Track> PlayerView::Tracks() const {
    std::vector<Track> tracks;
    if (UpdateData::In == nullptr) {
        return tracks;
    }
    for (const char* name : kTrackNames) {
        const std::string key = std::to_string(World()) + name;
        const auto found = UpdateData::In->Updates.find(key);
        if (found == UpdateData::In->Updates.end()) {
            continue;
        }
        const UpdateData::Update& u = found->second;
        Track t;
        t.key = key;
        t.level = u.CurrentUpdate;
        t.maxLevel = u.MaxUpdate;
        // The price list is indexed by the current level even when the track is maxed; at() throws
        // if it has no entry there.
        t.price = u.AllCostUpdates.at(static_cast<size_t>(u.CurrentUpdate));
        t.value = u.GetData(0, 0);
        // A maxed track has no next step to ask for, so it repeats its present value and shows no
        // gain.
        t.nextValue = t.maxed() ? t.value : u.GetData(0, 1);
        tracks.push_back(std::move(t));
    }
    return tracks;
}

std::vector<PlayerView::Cell> PlayerView::Cells() const {
    std::vector<Cell> cells;
    if (GameData::In == nullptr) {
        return cells;
    }
    cells.reserve(GameData::kCellCount);
    for (const GameObject* object : GameData::In->Cells) {
        // Empty slots are skipped, so an index in the result can differ from the index in
        // GameData's Cells.
        if (object == nullptr) {
            continue;
        }
        const Plant* plant = object->GetComponent<Plant>();
        Cell c;
        c.object = object;
        c.position = object->position();
        c.stage = plant != nullptr ? plant->CurrentStageGrowth : 0;
        c.profit = plant != nullptr && plant->CurrentPlantData != nullptr
                       ? plant->CurrentPlantData->Profit
                       : 0.0;
        cells.push_back(c);
    }
    return cells;
}

double PlayerView::CellSize() const {
    if (GameData::In != nullptr && GameData::In->Cells[0] != nullptr) {
        return GameData::In->Cells[0]->size.x;
    }
    return 88.0;
}

std::vector<double> PlayerView::CropProfits() const {
    std::vector<double> profits;
    if (GameData::In != nullptr) {
        for (const PlantData& kind : GameData::In->Plants) {
            profits.push_back(kind.Profit);
        }
    }
    return profits;
}

// Each world asks for a multiple of the request: with 10, world 0 leads to world 1 from level 10,
// and world 1 to world 2 from level 20. World 2 is the last, so it gives -1.
int PlayerView::NextOpenWorld() const {
    const int world = World();
    if (world >= 2) {
        return -1;
    }
    int request = 10;
    if (const GameObject* chooser = Find("PanelWorlds")) {
        if (const auto* factory = chooser->GetComponentInChildren<UIChoiceFactory>(true)) {
            request = factory->requestOpenWorld;
        }
    }
    return Level() >= request * (world + 1) ? world + 1 : -1;
}

bool PlayerView::AnyPanelOpen() const {
    return UIManager::In != nullptr && UIManager::In->IsAnyPanelOpened();
}

const GameObject* PlayerView::Find(std::string_view name) const {
    const std::string key(name);
    if (const auto it = found_.find(key); it != found_.end()) {
        return it->second;
    }
    Scene* scene = engine_.scene();
    const GameObject* object = scene != nullptr ? scene->Find(name) : nullptr;
    // Only hits are remembered; a name that is not there yet is searched for again next time.
    if (object != nullptr) {
        found_.emplace(key, object);
    }
    return object;
}

bool PlayerView::Shown(std::string_view name) const {
    const GameObject* object = Find(name);
    return object != nullptr && object->activeInHierarchy();
}

bool PlayerView::Pressable(std::string_view name) const {
    const GameObject* object = Find(name);
    if (object == nullptr || !object->activeInHierarchy()) {
        return false;
    }
    const Button* button = object->GetComponent<Button>();
    // An object without a Button counts as pressable as long as it is active.
    return button == nullptr || button->interactable;
}

}  // namespace quillow
