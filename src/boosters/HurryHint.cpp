/*
 * Works out the hint's visibility on each update from the stored flag and the guide's step, so a
 * guide that finishes needs no call to this class. Used and Rested are the calls from outside.
 */
#include "boosters/HurryHint.h"

#include "panels/QuillowTutorial.h"
#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/PrefStore.h"
#include "platform/Ui.h"

namespace quillow {

void HurryHint::Start() {
    seen_ = platform().prefs->GetInt(kSeenKey) != 0;
    Update();
}

void HurryHint::Update() {
    if (hint == nullptr) {
        return;
    }
    const bool show = !seen_ && (guide == nullptr || guide->step == QuillowTutorial::kDone);
    // SetActive runs only when the visibility changes, not on each frame.
    if (hint->activeSelf() != show) {
        hint->SetActive(show);
    }
}

void HurryHint::Used() {
    if (!seen_) {
        seen_ = true;
        platform().prefs->SetInt(kSeenKey, 1);
    }
    if (hint != nullptr) {
        hint->SetActive(false);
    }
    if (pulse != nullptr) {
        pulse->Play("Pulse");
    }
}

void HurryHint::Rested() {
    if (pulse != nullptr) {
        pulse->Play("");
    }
}

}  // namespace quillow
