#include "analytics/AnalyticsManager.h"

#include <spdlog/spdlog.h>

#include "analytics/SocialAnalytics.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

namespace quillow {

void AnalyticsManager::Start() {
    if (version != nullptr) {
        OnClick_SendEvent(version->text);
    }
}

void AnalyticsManager::SendEvent(AnalyticsEvent e) {
    OnClick_SendEvent(std::string(AnalyticsEventName(e)));
}

void AnalyticsManager::SendEvent(AnalyticsEvent e, int number) {
    OnClick_SendEvent(std::string(AnalyticsEventName(e)) + std::to_string(number));
}

void AnalyticsManager::SendJoinToABTestPanel(const std::string& cohortName) {
    Send("JoinABTestPanel" + cohortName);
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
    if (SocialAnalytics::Instance != nullptr) {
        SocialAnalytics::Instance->SendEvent(name);
    }
}

void AnalyticsManager::OnDestroy() {
    if (EngineAnalytics* engineAnalytics = platform().engineAnalytics) {
        engineAnalytics->Flush();
    }
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
