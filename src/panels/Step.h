#pragma once

#include <cstdint>

namespace quillow {

// Steps of the step-by-step guide.
enum class Step : int32_t {
    Welcome = 0,
    ByFloor = 1,
    WaitWorkerThrowFirstItem = 2,
    ClickWorker = 3,
    ClickTruck = 4,
    AvailableUpgradeFloor = 5,
    AvailableUpgradeTruck = 6,
    LvlUp = 7,
    FinishTutorial = 8,
};

}  // namespace quillow
