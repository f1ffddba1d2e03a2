#pragma once

#include <string>

#include "analytics/AnalyticsEvent.h"
#include "platform/Component.h"

namespace quillow {

// The one entry point for reported events: each goes to the engine and the social analytics
// services, in that order.
class AnalyticsManager : public Behaviour<AnalyticsManager> {
  public:
    static inline AnalyticsManager* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    bool debugEvents = true;

    void SendEvent(AnalyticsEvent e);
    void SendEvent(AnalyticsEvent e, int number);
    void OnClick_SendEvent(const std::string& eventName);

    void Awake() override { In = this; }
    void OnDestroy() override;

  private:
    void Send(const std::string& name);
};

}  // namespace quillow
