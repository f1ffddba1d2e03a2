/*
 * Builds the booster rotation on Awake, then counts time in Update until the next offer is due and
 * shows that booster's button.
 */
#include "boosters/BoostersManager.h"

#include <stdexcept>

#include "boosters/Mixing.h"
#include "core/Lvl.h"
#include "platform/GameObject.h"
#include "platform/GameTime.h"
#include "platform/Platform.h"

namespace quillow {

void BoostersManager::Awake() {
    In = this;
    // Steps `type` from Profit while `i` counts along: 0, 1 and 2 take buttons 0, 1 and 2, and 3
    // is undefined and ends the loop.
    for (size_t i = 0; IsDefinedBoosterType(type); ++i) {
        if (i >= buttonsBoosters.size() || buttonsBoosters[i] == nullptr) {
            throw std::logic_error("scene set-up: \"" + gameObject->Path() +
                                   "\" has no button for the booster " +
                                   std::string(BoosterTypeName(type)));
        }
        objectsBoosters[std::string(BoosterTypeName(type))] = buttonsBoosters[i];
        types.push_back(type);
        type = static_cast<BoosterType>(static_cast<int32_t>(type) + 1);
    }
    Mixing::Shuffle(types, *platform().random);
}

void BoostersManager::Update() {
    time += Time().deltaTime;
    // Below level 2 the time keeps adding up, so an overdue offer appears as soon as the level is
    // reached.
    if (time >= frequency && !readyForActivation && Lvl::In != nullptr &&
        Lvl::In->CurrentLvl >= 2) {
        time = 0.0f;
        readyForActivation = true;
        SetEnabled(false);
        ActiveBooster();
    }
}

void BoostersManager::ActiveBooster() {
    const BoosterType current = types.at(static_cast<size_t>(currentIndexBooster));
    objectsBoosters.at(std::string(BoosterTypeName(current)))->SetActive(true);
    readyForActivation = false;
}

void BoostersManager::OnDestroy() {
    // Clears the pointer just when it is this object's own, so a newer manager stays registered.
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
