/*
 * Keeps the bookkeeping that boosters share: counting a consumed boost at the effect's start, and
 * passing the turn back to BoostersManager at the finish.
 */
#include "boosters/BoosterBase.h"

#include "boosters/BoostersManager.h"
#include "boosters/Mixing.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "services/StatisticsManager.h"

namespace quillow {

void BoosterBase::OnEffectStarted() {
    if (StatisticsManager::Instance != nullptr) {
        StatisticsManager::Instance->Increase("Boost Consumed", 1.0);
    }
}

void BoosterBase::BoosterFinish() {
    if (button != nullptr) {
        button->SetActive(false);
    }
    BoostersManager* manager = BoostersManager::In;
    if (manager == nullptr) {
        return;
    }
    manager->SetEnabled(true);
    manager->currentIndexBooster += 1;
    // With three types the index goes 0, 1, 2; the next step gives 3, which is above 2, so it
    // returns to 0 and a new order is drawn.
    if (manager->currentIndexBooster > static_cast<int>(manager->types.size()) - 1) {
        manager->currentIndexBooster = 0;
        Mixing::Shuffle(manager->types, *platform().random);
    }
}

}  // namespace quillow
