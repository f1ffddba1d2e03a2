#pragma once

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/PrefStore.h"
#include "platform/Random.h"
#include "platform/Services.h"

namespace quillow {

// Everything the game reaches outside itself, handed to the engine by a back end; tests swap any
// piece. The back end owns the objects; the platform only points at them.
class Platform {
  public:
    Clock* clock = nullptr;
    Random* random = nullptr;
    PrefStore* prefs = nullptr;
    DataFolder* files = nullptr;
    AudioOutput* audio = nullptr;
    AdMediation* ads = nullptr;
    EngineAnalytics* engineAnalytics = nullptr;
    SocialAnalyticsService* socialAnalytics = nullptr;
    AttributionAnalyticsService* attributionAnalytics = nullptr;
    Notifications* notifications = nullptr;
    ShareSheet* shareSheet = nullptr;
    Clipboard* clipboard = nullptr;
    Haptics* haptics = nullptr;
    UrlOpener* urlOpener = nullptr;
    AppStore* appStore = nullptr;
    DeviceInfo* deviceInfo = nullptr;
    ScreenCapture* screenCapture = nullptr;
    RemoteConfigFetcher* remoteConfig = nullptr;
    // Set by a back end that wants the process to end (the game asked to quit).
    bool quitRequested = false;
};

}  // namespace quillow
