/*
 * Hands the developer key and the application id to the attribution service at start, and does
 * nothing on a platform without that service.
 */
#include "analytics/AttributionAnalytics.h"

#include "platform/GameObject.h"
#include "platform/Platform.h"

namespace quillow {

bool AttributionAnalytics::IsValidDevKey(const std::string& key) {
    if (key.size() != 22) {
        return false;
    }
    for (char c : key) {
        // Plain ranges, unlike isalnum, do not depend on the locale, and the bytes of an accented
        // UTF-8 letter fail them.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

void AttributionAnalytics::Start() {
    AttributionAnalyticsService* service = platform().attributionAnalytics;
    if (service == nullptr) {
        return;
    }
    service->SetDeveloperKey(devKey);
    service->SetAppId(appId);
    service->Initialize(devKey, gameObject->name);
}

}  // namespace quillow
