#include "services/Playtime.h"

#include "platform/GameTime.h"
#include "services/StatisticsManager.h"

namespace quillow {

void Playtime::OnClick_OpenStatisticsPanel() {
    // The host reports the running time in single precision.
    const double now = static_cast<double>(static_cast<float>(Time().unscaledTime));
    if (StatisticsManager::Instance != nullptr) {
        StatisticsManager::Instance->Increase("Playtime", now - playTime);
    }
    playTime = now;
}

}  // namespace quillow
