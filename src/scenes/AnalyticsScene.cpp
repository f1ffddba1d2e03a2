/*
 * Wires analytics and reminders into a world scene that already exists, taking the settings from a
 * JSON values file. The build finds the analytics manager and the settings panel's version label,
 * adds the social and attribution components, then fills the reminder scheduler. Each value is
 * checked as it is used, and a missing object or bad entry ends the build with an exception,
 * leaving whatever was added before it in the scene.
 */
#include "scenes/AnalyticsScene.h"

#include <stdexcept>
#include <string>

#include "analytics/AnalyticsManager.h"
#include "analytics/AttributionAnalytics.h"
#include "analytics/SocialAnalytics.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "services/MyNotificationsManager.h"

namespace quillow {

namespace {

// A reminder more than a year away is a slip in the data, and the delay in seconds must fit.
constexpr double kMaxReminderHours = 24.0 * 366.0;

// The pointer names the entry at fault in the values file. Callers pass "/" when the fault lies in
// the world scene and not in one entry.
[[noreturn]] void Fail(const SceneValues& v, const std::string& pointer, const std::string& what) {
    throw std::runtime_error("scene values: " + v.file().string() + ": " + pointer + ": " + what);
}

// Returns a reference because a missing object has already thrown, so callers need to check only
// the component they ask for.
GameObject& Require(Scene& scene, const SceneValues& v, const std::string& name) {
    GameObject* o = scene.Find(name);
    if (o == nullptr) {
        Fail(v, "/", "the world scene has no \"" + name + "\"");
    }
    return *o;
}

}  // namespace

std::filesystem::path AnalyticsValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "analytics.json";
}

void BuildAnalyticsScene(Scene& scene, const SceneValues& v) {
    auto* manager = Require(scene, v, "AnalyticsManager").GetComponent<AnalyticsManager>();
    if (manager == nullptr) {
        Fail(v, "/", "the world scene's \"AnalyticsManager\" has no analytics manager");
    }
    // The settings panel's version line: one version for the events and the feedback mail.
    manager->version = Require(scene, v, "PanelSettings/Window/versionText").GetComponent<Text>();
    if (manager->version == nullptr) {
        Fail(v, "/", "the settings panel's \"versionText\" has no text label");
    }
    manager->debugEvents = v.Bool("/analytics/debugEvents");

    // Takes over the manager's execution order, so the manager's own order must be final before
    // this runs.
    MakeObject(scene, "SocialAnalytics", nullptr)->AddComponent<SocialAnalytics>()->executionOrder =
        manager->executionOrder;

    auto* attribution =
        MakeObject(scene, "AttributionAnalytics", nullptr)->AddComponent<AttributionAnalytics>();
    attribution->devKey = v.String("/attribution/devKey");
    if (!AttributionAnalytics::IsValidDevKey(attribution->devKey)) {
        // The key itself stays out of the message: it is a secret.
        Fail(v, "/attribution/devKey", "needs exactly 22 letters and digits");
    }
    attribution->appId = v.String("/attribution/appId");
    if (attribution->appId.empty()) {
        Fail(v, "/attribution/appId", "needs the application's package identifier");
    }

    // The settings panel may have made the scheduler already, to hold its switch: one scheduler
    // serves both.
    GameObject* remindersObject = scene.Find("MyNotificationsManager");
    if (remindersObject == nullptr) {
        remindersObject = MakeObject(scene, "MyNotificationsManager", nullptr);
    }
    // An object found by name may still lack the component, so the two are looked up and added
    // separately.
    auto* reminders = remindersObject->GetComponent<MyNotificationsManager>();
    if (reminders == nullptr) {
        reminders = remindersObject->AddComponent<MyNotificationsManager>();
    }
    reminders->title = v.String("/notifications/title");
    reminders->messagesLst = v.Strings("/notifications/messagesLst");
    const std::vector<double> hours = v.Numbers("/notifications/hoursLst");
    // The one is added on the left because sizes are unsigned: with no messages, size() - 1 would
    // wrap round to a huge number. Three messages need two delays, so one delay gives 2 < 3 and
    // fails. Extra delays are accepted.
    if (hours.size() + 1 < reminders->messagesLst.size()) {
        Fail(v, "/notifications/hoursLst",
             "needs a delay for every message but the last (" +
                 std::to_string(reminders->messagesLst.size() - 1) + "), has " +
                 std::to_string(hours.size()));
    }
    for (double h : hours) {
        // The negated range also rejects NaN, and it comes before the cast because converting a
        // double that does not fit int32_t is undefined. 24 passes, 1.5 truncates to 1 and fails
        // as unequal, and 8785 is over the limit.
        if (!(h >= 0.0 && h <= kMaxReminderHours) || h != static_cast<int32_t>(h)) {
            Fail(v, "/notifications/hoursLst", "each delay is a whole number of hours, 0 to 8784");
        }
        reminders->hoursLst.push_back(static_cast<int32_t>(h));
    }
}

}  // namespace quillow
