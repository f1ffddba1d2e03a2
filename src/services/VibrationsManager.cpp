/*
 * Passes a haptic request to the platform when feedback is switched on, mapping the game's kinds
 * to the platform's.
 */
#include "services/VibrationsManager.h"

#include "platform/Platform.h"

namespace quillow {

void VibrationsManager::Vibrate(VibrateType type) {
    Haptics* haptics = platform().haptics;
    // A platform without haptics has a null service, and the request is then dropped silently.
    if (!_enabled || haptics == nullptr) {
        return;
    }
    switch (type) {
        case VibrateType::Light:
            haptics->Play(HapticKind::Light);
            break;
        case VibrateType::Medium:
            haptics->Play(HapticKind::Medium);
            break;
        case VibrateType::Selection:
            haptics->Play(HapticKind::Selection);
            break;
    }
}

// Clears the shared pointer only if it still refers to this instance.
void VibrationsManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace quillow
