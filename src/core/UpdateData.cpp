/*
 * Generates the price and value tables of three upgrade tracks from the world index, and finds
 * tracks by key. Set-up runs in a fixed order: tracks, saved game, crops, workers. Each track's
 * key also becomes the name of its control's object, which is how UIUpdateBehavior finds its track
 * later.
 */
#include "core/UpdateData.h"

#include <stdexcept>

#include "core/GameManager.h"
#include "core/UIUpdateBehavior.h"
#include "farm/GameData.h"
#include "farm/SetupWorld.h"
#include "persistence/SaveManager.h"
#include "platform/GameObject.h"
#include "platform/Ui.h"

namespace quillow {

// In world 0 the PROFIT values run 1, 2, 3 and so on, so at level index 4 with `updateLvl` 1 this
// returns 6. An index outside the table throws std::out_of_range.
double UpdateData::Update::GetData(int indexData, int updateLvl) const {
    return Data.at(static_cast<size_t>(indexData))
        .at(static_cast<size_t>(CurrentUpdate + updateLvl));
}

UpdateData::Update& UpdateData::Track(const std::string& key) {
    auto it = Updates.find(key);
    if (it == Updates.end()) {
        throw std::logic_error("scene set-up: no upgrade track is keyed \"" + key + "\"");
    }
    return it->second;
}

void UpdateData::BasicInit() {
    stringIndexWorld = std::to_string(GameManager::currentIndexWorld);
    intIndexWorld = GameManager::currentIndexWorld;
    SetupUpdatesSystem();
}

void UpdateData::AddTrack(const std::string& name, int levels, double firstPrice, float growth,
                          double firstValue, double valueStep, Button* button) {
    if (button == nullptr) {
        throw std::logic_error("scene set-up: UpdateData on \"" + gameObject->Path() +
                               "\" has no control for " + name);
    }
    Update update;
    // The highest level index, not the count: 100 levels give 99.
    update.MaxUpdate = levels - 1;
    update.AllCostUpdates.resize(static_cast<size_t>(levels));
    std::vector<double> values(static_cast<size_t>(levels));
    const double factor = static_cast<double>(growth);
    double price = firstPrice;
    double value = firstValue;
    for (size_t i = 0; i < static_cast<size_t>(levels); ++i) {
        update.AllCostUpdates[i] = price;
        values[i] = value;
        // Prices grow by a factor and values by a fixed step. WORKER in world 0 starts at 1000 and
        // then costs about 28200.
        price *= factor;
        value += valueStep;
    }
    update.Data.push_back(std::move(values));
    update.ButtonUpdate = button;
    const std::string key = stringIndexWorld + name;
    Updates[key] = std::move(update);
    keyOrder.push_back(key);
    // Must happen before the control binds, since binding looks the track up by this name.
    button->gameObject->name = key;
}

void UpdateData::SetupUpdatesSystem() {
    // A double, so that halving keeps fractions: PROFIT starts at 125, 187.5 and 250 in worlds 0,
    // 1 and 2.
    const double w = intIndexWorld;
    AddTrack("PROFIT", maxUpdateLvlProfit, w * 0.5 * 125.0 + 125.0, 1.41f, w + 1.0, 1.0 + w,
             profitButton);
    AddTrack("WORKER", maxUpdateLvlWorkers, w * 0.5 * 1000.0 + 1000.0, 28.2f, 1.0, 1.0,
             workerButton);
    AddTrack("FIELD", maxUpdateLvlField, w * 0.5 * 400.0 + 400.0, 5.64f, 0.0, 4.0, fieldButton);
    // The tracks have to exist before the load, and the crops and workers are built from them
    // after it.
    SaveManager::In->LoadSave();
    GameData::In->SetupPlants(Track(stringIndexWorld + "FIELD"));
    GameManager::In->SetupWorld->SpawnLoadWorkers(Track(stringIndexWorld + "WORKER"));
}

void UpdateData::CheckAvailableUpdate() {
    const std::string& prestige = GameManager::In->prestigeSpriteHudUpgrade;
    // The parts are looked up again only when the number of tracks differs from the number cached.
    if (controls_.size() != keyOrder.size()) {
        controls_.clear();
        for (const std::string& key : keyOrder) {
            GameObject* control = Updates.at(key).ButtonUpdate->gameObject;
            controls_.push_back(
                {control->GetComponent<Image>(), control->GetComponent<UIUpdateBehavior>()});
        }
    }
    for (const ControlParts& parts : controls_) {
        // A control wearing the prestige sprite keeps it. An empty prestige name is ignored, or it
        // would match controls that have no sprite.
        if (parts.image != nullptr && !prestige.empty() && parts.image->sprite == prestige) {
            continue;
        }
        if (parts.behaviour != nullptr) {
            parts.behaviour->SetStateButton();
        }
    }
}

void UpdateData::OnDestroy() {
    // An instance that has since been replaced must not clear its successor.
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
