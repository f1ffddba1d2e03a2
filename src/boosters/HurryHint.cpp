#include "boosters/HurryHint.h"

#include "platform/GameObject.h"
#include "platform/Platform.h"
#include "platform/PrefStore.h"
#include "platform/Ui.h"

namespace quillow {

void HurryHint::Start() {
    if (hint != nullptr) {
        hint->SetActive(platform().prefs->GetInt(kSeenKey) == 0);
    }
}

void HurryHint::Used() {
    if (hint != nullptr && hint->activeSelf()) {
        hint->SetActive(false);
        platform().prefs->SetInt(kSeenKey, 1);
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
