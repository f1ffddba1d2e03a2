#pragma once

#include "platform/Component.h"

namespace quillow {

// The reminder scheduler; for now it only holds the switch the settings panel turns.
class MyNotificationsManager : public Behaviour<MyNotificationsManager> {
  public:
    bool notificationsEnabled = true;

    void DisableNotifications() { notificationsEnabled = false; }
};

}  // namespace quillow
