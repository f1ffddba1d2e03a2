/*
 * Brings the social analytics service up and passes event names on to it. Awake and each resume
 * share one routine, which activates a service that is already initialized and otherwise
 * initializes it and activates it on completion. Events depend on that initialization having
 * finished.
 */
#include "analytics/SocialAnalytics.h"

#include <spdlog/spdlog.h>

#include "platform/Platform.h"

namespace quillow {

void SocialAnalytics::Awake() {
    Instance = this;
    InitializeOrActivate();
}

void SocialAnalytics::OnApplicationPause(bool paused) {
    // The same callback reports both directions; going into the pause needs no work.
    if (!paused) {
        InitializeOrActivate();
    }
}

void SocialAnalytics::InitializeOrActivate() {
    SocialAnalyticsService* service = platform().socialAnalytics;
    if (service == nullptr) {
        return;
    }
    if (service->IsInitialized()) {
        service->Activate();
        return;
    }
    // The completion may come after this scene is gone, so it holds the service, not this
    // component.
    service->Initialize([service] { service->Activate(); });
}

void SocialAnalytics::SendEvent(const std::string& eventName) {
    SocialAnalyticsService* service = platform().socialAnalytics;
    if (service == nullptr || !service->IsInitialized()) {
        return;
    }
    service->LogEvent(eventName);
    spdlog::debug("social analytics event {}", eventName);
}

void SocialAnalytics::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

}  // namespace quillow
