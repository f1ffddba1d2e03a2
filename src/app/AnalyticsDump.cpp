#include "app/AnalyticsDump.h"

#include "app/StateDump.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/headless/HeadlessHost.h"
#include "services/MyNotificationsManager.h"

namespace quillow {

namespace {

Json NotificationsSection(const DumpContext& context) {
    const Scene* scene = context.engine.scene();
    const GameObject* object = scene != nullptr ? scene->Find("MyNotificationsManager") : nullptr;
    const auto* manager =
        object != nullptr ? object->GetComponent<MyNotificationsManager>() : nullptr;
    Json section = Json::object();
    section["notificationsEnabled"] =
        manager != nullptr ? Json(manager->notificationsEnabled) : Json(nullptr);
    section["sendTestNotification"] =
        manager != nullptr ? Json(manager->sendTestNotification) : Json(nullptr);
    section["cancelled"] = context.host.notifications.cancelCount;
    Json scheduled = Json::array();
    for (const FakeNotifications::Scheduled& s : context.host.notifications.scheduled) {
        Json entry = Json::object();
        entry["delaySeconds"] = s.delaySeconds;
        entry["title"] = s.title;
        entry["body"] = s.body;
        scheduled.push_back(entry);
    }
    section["scheduled"] = scheduled;
    return section;
}

}  // namespace

void AddAnalyticsDumpSections(StateDump& dump) {
    dump.Add("notifications", NotificationsSection);
}

}  // namespace quillow
