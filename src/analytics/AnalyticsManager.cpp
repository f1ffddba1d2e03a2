/*
 * Turns game events into names and passes each name to two back ends in turn. The enum overloads
 * of SendEvent check the value first, then go through OnClick_SendEvent, which may log it, and end
 * in Send. The A/B test join calls Send directly, so it leaves no debug line here.
 */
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

namespace {

// An event outside the enumeration would go out as a bare number or an empty name.
bool Known(AnalyticsEvent e) {
    if (AnalyticsEventName(e).empty()) {
        spdlog::error("analytics: event {} is not one of the game's events; not sent",
                      static_cast<int32_t>(e));
        return false;
    }
    return true;
}

}  // namespace

void AnalyticsManager::SendEvent(AnalyticsEvent e) {
    if (Known(e)) {
        OnClick_SendEvent(std::string(AnalyticsEventName(e)));
    }
}

void AnalyticsManager::SendEvent(AnalyticsEvent e, int number) {
    if (Known(e)) {
        // The number follows the name with no separator: an event named Level with 12 goes out as
        // Level12.
        OnClick_SendEvent(std::string(AnalyticsEventName(e)) + std::to_string(number));
    }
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
    // Another instance may have taken In in its own Awake by now; clearing it then would cut that
    // one off.
    if (In == this) {
        In = nullptr;
    }
}

}  // namespace quillow
