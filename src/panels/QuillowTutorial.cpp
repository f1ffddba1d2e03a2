#include "panels/QuillowTutorial.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Platform.h"
#include "platform/PrefStore.h"

namespace quillow {

namespace {
void Show(GameObject* message, bool shown) {
    if (message != nullptr) {
        message->SetActive(shown);
    }
}
}  // namespace

void QuillowTutorial::Store(int value) {
    step = value;
    platform().prefs->SetInt(kKey, value);
}

void QuillowTutorial::Start() {
    // A missing key is a player who has not been welcomed yet, whatever else the save holds.
    step = platform().prefs->GetInt(kKey, 0);
    if (step == 0) {
        Show(welcomeMessage, true);
    }
}

void QuillowTutorial::Update() {
    if (!input().anyKeyDown()) {
        return;
    }
    if (step == 1) {
        Show(swipeMessage, false);
        Store(2);
    } else if (step == 0) {
        Show(welcomeMessage, false);
        // Every touch before the hint appears schedules one more call; the hint guards itself.
        Invoke("ShowSwipe", 2.0f, [this] { ShowSwipe(); });
    }
}

void QuillowTutorial::ShowSwipe() {
    if (swipeMessage != nullptr && swipeMessage->activeSelf()) {
        return;
    }
    Show(swipeMessage, true);
    Store(1);
}

void QuillowTutorial::OnUpgradeMoneyEnough() {
    if (step == 2) {
        Show(upgradeMessage, true);
    }
}

void QuillowTutorial::OnUpgrade() {
    if (step != 2) {
        return;
    }
    Show(upgradeMessage, false);
    Store(kDone);
}

}  // namespace quillow
