/*
 * Numbers the guide's steps from 0 without gaps, so one value gives both their order and the index
 * of a step's message object in Tutorial. Tutorial moves on by adding 1, so inserting a step
 * shifts the ones after it.
 */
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

// The step's name ("ByFloor"); a value outside the steps reads as "".
inline const char* StepName(Step step) {
    // In enum order, since the value is the index; the bound 8 below is the last entry, so 9 or -1
    // gives "".
    static constexpr const char* kNames[] = {"Welcome",
                                             "ByFloor",
                                             "WaitWorkerThrowFirstItem",
                                             "ClickWorker",
                                             "ClickTruck",
                                             "AvailableUpgradeFloor",
                                             "AvailableUpgradeTruck",
                                             "LvlUp",
                                             "FinishTutorial"};
    const auto index = static_cast<int32_t>(step);
    return index >= 0 && index <= 8 ? kNames[index] : "";
}

}  // namespace quillow
