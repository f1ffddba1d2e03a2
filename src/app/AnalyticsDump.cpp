/*
 * Builds the dump's notifications section from three places: the manager component in the scene,
 * the headless host's list of pending notifications and the session's record of what was scheduled
 * and cancelled. Both lists pass through one formatter, so their entries can be compared field by
 * field.
 */
#include "app/AnalyticsDump.h"

#include <cmath>
#include <vector>

#include "app/GameSession.h"
#include "app/StateDump.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/headless/HeadlessHost.h"
#include "services/MyNotificationsManager.h"

namespace quillow {

namespace {

// Single-precision channels, rounded so that 0.6 reads as 0.6.
Json Channel(float value) {
    // Widening alone would show 0.6f as 0.60000002384. Times 1000 that is 600.00002384, which
    // rounds to 600, and 600 / 1000 is the double that prints as 0.6.
    return std::round(static_cast<double>(value) * 1000.0) / 1000.0;
}

Json Reminders(const std::vector<FakeNotifications::Scheduled>& list) {
    Json out = Json::array();
    for (const FakeNotifications::Scheduled& s : list) {
        Json entry = Json::object();
        entry["due"] = s.due;
        entry["delaySeconds"] = s.delaySeconds;
        entry["title"] = s.title;
        entry["body"] = s.body;
        entry["icon"] = s.icon;
        entry["smallIcon"] = s.smallIcon;
        entry["tint"] = Json::array(
            {Channel(s.tint.r), Channel(s.tint.g), Channel(s.tint.b), Channel(s.tint.a)});
        out.push_back(entry);
    }
    return out;
}

Json NotificationsSection(const DumpContext& context) {
    const Scene* scene = context.engine.scene();
    const GameObject* object = scene != nullptr ? scene->Find("MyNotificationsManager") : nullptr;
    const auto* manager =
        object != nullptr ? object->GetComponent<MyNotificationsManager>() : nullptr;
    Json section = Json::object();
    // Null says that the scene has no manager, which false would hide.
    section["notificationsEnabled"] =
        manager != nullptr ? Json(manager->notificationsEnabled) : Json(nullptr);
    section["sendTestNotification"] =
        manager != nullptr ? Json(manager->sendTestNotification) : Json(nullptr);
    // What the host holds at the moment of the dump, as against the session's record in the next
    // entry.
    section["pending"] = Reminders(context.host.notifications.scheduled);
    section["scheduled"] = Reminders(context.session.RemindersScheduled());
    section["cancelled"] = context.session.RemindersCancelled();
    return section;
}

}  // namespace

void AddAnalyticsDumpSections(StateDump& dump) {
    dump.Add("notifications", NotificationsSection);
}

}  // namespace quillow
