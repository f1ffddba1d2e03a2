#include "panels/QuillowTutorial.h"

#include "platform/GameObject.h"
#include "platform/Platform.h"

namespace quillow {

void QuillowTutorial::OnUpgradeMoneyEnough() {
    if (step == 2 && upgradeMessage != nullptr) {
        upgradeMessage->SetActive(true);
    }
}

void QuillowTutorial::OnUpgrade() {
    if (step != 2) {
        return;
    }
    if (upgradeMessage != nullptr) {
        upgradeMessage->SetActive(false);
    }
    step = 3;
    platform().prefs->SetInt("QuillowTutorial", 3);
}

}  // namespace quillow
