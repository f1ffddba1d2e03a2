#pragma once

#include <string>

#include "analytics/AnalyticsEvent.h"
#include "platform/Component.h"

namespace quillow {

class Text;

// The one entry point for reported events: each goes to the engine and the social analytics
// services, in that order, synchronously; neither result is looked at.
class AnalyticsManager : public Behaviour<AnalyticsManager> {
  public:
    static inline AnalyticsManager* In = nullptr;
    static void ResetStatics() { In = nullptr; }

    // Its text is sent as an event on the first run.
    Text* version = nullptr;
    bool debugEvents = true;

    void SendEvent(AnalyticsEvent e);
    void SendEvent(AnalyticsEvent e, int number);
    void SendJoinToABTestPanel(const std::string& cohortName);
    void OnClick_SendEvent(const std::string& eventName);

    void Awake() override { In = this; }
    void Start() override;
    void OnDestroy() override;

  private:
    void Send(const std::string& name);
};

}  // namespace quillow
