#include "analytics/AnalyticsManager.h"

#include <spdlog/spdlog.h>

#include "platform/Platform.h"

namespace quillow {

void AnalyticsManager::SendEvent(AnalyticsEvent e) {
    OnClick_SendEvent(std::string(AnalyticsEventName(e)));
}

void AnalyticsManager::SendEvent(AnalyticsEvent e, int number) {
    OnClick_SendEvent(std::string(AnalyticsEventName(e)) + std::to_string(number));
}

void AnalyticsManager::OnClick_SendEvent(const std::string& eventName) {
    if (debugEvents) {
        spdlog::debug("ANALYTICS:: {}", eventName);
    }
    Send(eventName);
}

void AnalyticsManager::Send(const std::string& name) {
    if (EngineAnalytics* engineAnalytics = platform().engineAnalytics) {
        engineAnalytics->LogEvent(name);
    }
    if (SocialAnalytics* social = platform().socialAnalytics) {
        social->LogEvent(name);
    }
}

void AnalyticsManager::OnDestroy() {
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
