#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace quillow {

// Calls the player back: every pause and quit replaces the pending reminders with a fresh
// schedule counted from that moment, and a start cancels them.
class MyNotificationsManager : public Behaviour<MyNotificationsManager> {
  public:
    static constexpr const char* kTestMessage = "Boss come back to collect your cash!";
    // The quick test schedule's two delays, in seconds.
    static constexpr int32_t kTestFirstSeconds = 20;
    static constexpr int32_t kTestSecondSeconds = 40;
    static constexpr const char* kAppIcon = "icon_app";
    static constexpr const char* kSmallIcon = "star";

    std::string title = "Brambleton";
    // The last entry is never scheduled; `hoursLst` needs one entry per other message.
    std::vector<std::string> messagesLst;
    std::vector<int32_t> hoursLst;
    bool sendTestNotification = false;
    // Turned by the settings panel's notification switch (stored under its key).
    bool notificationsEnabled = true;

    static Color SmallIconTint() { return {0.0f, 0.6f, 1.0f, 1.0f}; }

    void SendAllNotifications();
    void SendNotification(const std::string& message, int32_t seconds);
    void OnClick_SendTestNotification() { sendTestNotification = true; }
    // Also withdraws the reminders this run has put up, so a player who switches them off after
    // a pause is not called back by that pause's schedule.
    void DisableNotifications();

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override { SendAllNotifications(); }

  private:
    void CancelAll();

    bool scheduledThisRun_ = false;
};

}  // namespace quillow
