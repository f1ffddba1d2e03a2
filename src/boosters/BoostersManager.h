#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "boosters/BoosterType.h"
#include "platform/Component.h"

namespace quillow {

class GameObject;

// Offers one booster at a time in a shuffled rotation, `frequency` seconds after the last one
// finished, from level 2 on. It disables itself while an offer or effect runs; the booster's
// finish enables it again and moves the rotation on.
class BoostersManager : public Behaviour<BoostersManager> {
  public:
    static inline BoostersManager* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    int currentIndexBooster = 0;
    bool readyForActivation = false;
    BoosterType type = BoosterType::Profit;
    std::vector<BoosterType> types;
    std::map<std::string, GameObject*> objectsBoosters;
    // One button object per BoosterType value, in the enumeration's order.
    std::array<GameObject*, 3> buttonsBoosters{};
    float frequency = 45.0f;
    float time = 0.0f;

    // Shows the button of the booster at `currentIndexBooster`, which opens its offer.
    void ActiveBooster();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace quillow
