/*
 * Keeps the pending reminders in step with whether the game is in use: a start clears them, and a
 * pause or quit clears them again and schedules the list anew. While the switch is off,
 * SendAllNotifications returns early and leaves the schedule alone, so DisableNotifications does
 * the withdrawing itself.
 */
#include "services/MyNotificationsManager.h"

#include <spdlog/spdlog.h>

#include <cstdint>

#include "platform/Platform.h"

namespace quillow {

void MyNotificationsManager::Start() {
    CancelAll();
}

void MyNotificationsManager::CancelAll() {
    if (Notifications* service = platform().notifications) {
        service->CancelAll();
    }
    scheduledThisRun_ = false;
}

void MyNotificationsManager::DisableNotifications() {
    // At start the stored switch arrives before anything was scheduled: nothing to withdraw.
    if (notificationsEnabled && scheduledThisRun_) {
        CancelAll();
    }
    notificationsEnabled = false;
}

void MyNotificationsManager::OnApplicationPause(bool paused) {
    if (paused) {
        SendAllNotifications();
    }
}

void MyNotificationsManager::SendAllNotifications() {
    if (!notificationsEnabled) {
        return;
    }
    // A pause followed by a quit runs this twice; clearing first keeps each reminder single.
    CancelAll();
    if (sendTestNotification) {
        SendNotification(kTestMessage, kTestFirstSeconds);
        SendNotification(kTestMessage, kTestSecondSeconds);
        return;
    }
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < messagesLst.size(); ++i) {
        if (i >= hoursLst.size()) {
            spdlog::error("reminders: \"{}\" has no delay in hours; it and later ones are skipped",
                          messagesLst[i]);
            return;
        }
        constexpr int32_t kSecondsPerHour = 3600;
        // Keeps the product within int32_t: 596523 hours gives 2147482800 seconds and passes,
        // 596524 would overflow. A bad delay skips one message, while a missing one ends the loop.
        if (hoursLst[i] < 0 || hoursLst[i] > INT32_MAX / kSecondsPerHour) {
            spdlog::error("reminders: \"{}\" has a delay of {} hours; it is skipped",
                          messagesLst[i], hoursLst[i]);
            continue;
        }
        SendNotification(messagesLst[i], hoursLst[i] * kSecondsPerHour);
    }
}

void MyNotificationsManager::SendNotification(const std::string& message, int32_t seconds) {
    if (Notifications* service = platform().notifications) {
        service->Schedule(seconds, message, title, kAppIcon, kSmallIcon, SmallIconTint());
        scheduledThisRun_ = true;
    }
}

}  // namespace quillow
