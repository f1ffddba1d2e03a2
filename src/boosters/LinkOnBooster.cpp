/*
 * Starts the linked timer's offer on enable, filling currentTimer first because StartTimer does
 * not set it.
 */
#include "boosters/LinkOnBooster.h"

#include "boosters/Timer.h"

namespace quillow {

void LinkOnBooster::OnEnable() {
    if (booster == nullptr) {
        return;
    }
    booster->currentTimer = booster->durationPossibleActivation;
    booster->StartTimer();
}

}  // namespace quillow
