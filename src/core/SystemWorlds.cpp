#include "core/SystemWorlds.h"

#include <stdexcept>
#include <string>

#include "analytics/AnalyticsManager.h"
#include "platform/Engine.h"
#include "services/SoundManager.h"

namespace quillow {

void SystemWorlds::LaunchWorld(int indexWorld) {
    if (SoundManager::Instance != nullptr) {
        SoundManager::Instance->PlaySound(Sounds::ButtonClick);
    }
    const std::string scene = "Factory" + std::to_string(indexWorld);
    if (engine().activeSceneName() == scene) {
        return;
    }
    if (indexWorld < 0 || indexWorld >= AmountWorlds || !engine().HasScene(scene)) {
        throw std::invalid_argument("there is no world " + std::to_string(indexWorld) +
                                    " (no scene " + scene + ")");
    }
    // The index changes when the next scene is built, never before: the rest of this frame still
    // runs the old world's scene, which looks up the old world's tracks and keys.
    if (AnalyticsManager::In != nullptr) {
        if (indexWorld == 1) {
            AnalyticsManager::In->SendEvent(AnalyticsEvent::GoToWorld2);
        } else if (indexWorld == 2) {
            AnalyticsManager::In->SendEvent(AnalyticsEvent::GoToWorld3);
        }
    }
    engine().LoadScene(scene);
}

void SystemWorlds::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
