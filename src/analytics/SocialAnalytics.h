#pragma once

#include <string>

#include "platform/Component.h"

namespace quillow {

// The game's side of the social analytics service: starts it, reports every application start
// (creation and each resume) and logs events once it is initialized.
class SocialAnalytics : public Behaviour<SocialAnalytics> {
  public:
    static inline SocialAnalytics* Instance = nullptr;
    static void ResetStatics() { Instance = nullptr; }

    // Dropped while the service is not initialized.
    void SendEvent(const std::string& eventName);

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

  private:
    void InitializeOrActivate();
};

}  // namespace quillow
