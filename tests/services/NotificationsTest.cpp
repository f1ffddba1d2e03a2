/*
 * Drives the reminder scheduler inside a loaded world and checks which notifications the test host
 * has recorded after a pause, a quit, a test request or a flip of the setting. A typical test
 * loads the scene, runs one frame so that start code has run, changes the manager's lists or flag,
 * and then sends the engine a pause or quit. The recorded notifications are reduced to delay and
 * title before they are compared. The last test takes another path: it runs the program on a
 * script and reads the JSON it prints.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/RunQuillow.h"
#include "helpers/WorldFixture.h"
#include "services/MyNotificationsManager.h"
#include "services/Settings.h"

namespace quillow {
namespace {

// The defaulted equality compares the delay exactly, with no tolerance. That works because the
// expected delays are whole seconds, for example 8 * 3600.0 = 28800.0.
struct Reminder {
    double delaySeconds;
    std::string heading;
    friend bool operator==(const Reminder&, const Reminder&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Reminder; without it a failed comparison prints raw bytes.
void PrintTo(const Reminder& r, std::ostream* os) {
    *os << r.delaySeconds << " s \"" << r.heading << "\"";
}

class NotificationsTest : public WorldFixture {
  protected:
    MyNotificationsManager& manager() {
        return *Find("MyNotificationsManager").GetComponent<MyNotificationsManager>();
    }
    // Keeps the order in which the host recorded the reminders, so a comparison with a list checks
    // order and count as well as content.
    std::vector<Reminder> Pending() const {
        std::vector<Reminder> list;
        for (const auto& s : host.notifications.scheduled) {
            list.push_back({s.delaySeconds, s.title});
        }
        return list;
    }
    // Resumes at once, without a frame between, so that the next call is a real pause again. What
    // the pause scheduled can still be read afterwards, because resuming does not withdraw it.
    void Pause() {
        host.engine().ApplicationPause(true);
        host.engine().ApplicationPause(false);
    }
};

TEST_F(NotificationsTest, APauseSchedulesTheScenesRemindersWithTheirTextsAndLook) {
    Load();
    host.Frame();
    EXPECT_EQ(host.notifications.cancelCount, 1) << "the start cancels what is pending";
    EXPECT_TRUE(host.notifications.scheduled.empty());
    host.engine().ApplicationPause(true);
    // The scene's 8, 24 and 72 hours come out as 28800, 86400 and 259200 seconds.
    EXPECT_EQ(Pending(),
              (std::vector<Reminder>{
                  {8 * 3600.0, "Your crops are ripe and waiting. Come back and collect!"},
                  {24 * 3600.0, "Your workers saved up a pile of coins for you!"},
                  {72 * 3600.0, "The farm misses you! Grow something big today."}}));
    for (const auto& s : host.notifications.scheduled) {
        EXPECT_EQ(s.body, "Brambleton");
        EXPECT_EQ(s.icon, MyNotificationsManager::kAppIcon);
        EXPECT_EQ(s.smallIcon, MyNotificationsManager::kSmallIcon);
        EXPECT_EQ(s.tint, (Color{0.0f, 0.6f, 1.0f, 1.0f}));
    }
    // Resuming leaves them pending while the player plays.
    host.engine().ApplicationPause(false);
    // One cancel came from the start and one from the pause, so a count of 2 shows that neither
    // the resume nor these frames cancelled anything.
    host.Frames(10);
    EXPECT_EQ(host.notifications.cancelCount, 2);
    EXPECT_EQ(host.notifications.scheduled.size(), 3u);
}

// Message i goes with hour i, and the last message is left out even when it has an hour: with
// hours 24, 48, 72 only 24 * 3600 = 86400 and 48 * 3600 = 172800 are scheduled.
TEST_F(NotificationsTest, EveryMessageButTheLastIsScheduledAtItsHours) {
    struct Case {
        std::vector<std::string> messages;
        std::vector<int32_t> hours;
        std::vector<Reminder> expected;
    };
    // A skipped entry does not shift the pairing: with hours -1 and 5, "b" still gets 5 * 3600 =
    // 18000. A million hours is 3.6 billion seconds, more than a signed 32-bit integer holds. In
    // the last case "b" is dropped because it has no hour.
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, {24, 48, 72}, {{86400.0, "a"}, {172800.0, "b"}}},
        {{"a", "b"}, {5}, {{18000.0, "a"}}},
        {{"only"}, {24}, {}},
        {{}, {}, {}},
        // Delays the scene could not have loaded: the reminder is skipped, not wrapped round.
        {{"a", "b", "c"}, {-1, 5}, {{18000.0, "b"}}},
        {{"a", "b", "c"}, {1'000'000, 5}, {{18000.0, "b"}}},
        {{"a", "b", "c"}, {5}, {{18000.0, "a"}}},
    };
    Load();
    host.Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages.size());
        manager().messagesLst = c.messages;
        manager().hoursLst = c.hours;
        Pause();
        EXPECT_EQ(Pending(), c.expected);
    }
}

TEST_F(NotificationsTest, EachPauseOrQuitReplacesTheWholeSchedule) {
    Load();
    host.Frame();
    manager().messagesLst = {"first", "x"};
    manager().hoursLst = {1};
    Pause();
    manager().messagesLst = {"second", "x"};
    manager().hoursLst = {2};
    Pause();
    EXPECT_EQ(Pending(), (std::vector<Reminder>{{7200.0, "second"}}));
    manager().messagesLst = {"at quit", "x"};
    // The quit schedules without a pause before it. The hour list still holds 2, hence 7200
    // seconds again.
    host.engine().ApplicationQuit();
    EXPECT_EQ(Pending(), (std::vector<Reminder>{{7200.0, "at quit"}}));
}

// After the click each pause yields the same two reminders, at 20 and 40 seconds, in place of the
// scene's three. The second pause shows that they are replaced and do not pile up to four.
TEST_F(NotificationsTest, TheTestScheduleTakesOverForTheRestOfTheRun) {
    Load();
    host.Frame();
    manager().OnClick_SendTestNotification();
    const std::vector<Reminder> test = {{20.0, "Boss come back to collect your cash!"},
                                        {40.0, "Boss come back to collect your cash!"}};
    Pause();
    EXPECT_EQ(Pending(), test);
    Pause();
    EXPECT_EQ(Pending(), test);
    EXPECT_EQ(host.notifications.scheduled[0].body, "Brambleton");
}

TEST_F(NotificationsTest, WithNotificationsStoredOffAPauseSchedulesAndCancelsNothing) {
    // Recorded before the load, so the cancel at start has something to remove. The stored value 1
    // means off.
    host.notifications.Schedule(3600.0, "left from before", "b", "i", "s", Color{});
    host.prefs().SetInt(Settings::kNotificationKey, 1);
    Load();
    host.Frame();
    EXPECT_FALSE(manager().notificationsEnabled);
    EXPECT_EQ(host.notifications.cancelCount, 1) << "a start still cancels";
    // Acts as a marker added after the start's cancel: if the pause or quit cancelled or scheduled
    // anything, the list would no longer hold just this entry.
    host.notifications.Schedule(60.0, "kept", "b", "i", "s", Color{});
    Pause();
    host.engine().ApplicationQuit();
    EXPECT_EQ(host.notifications.cancelCount, 1);
    EXPECT_EQ(Pending(), (std::vector<Reminder>{{60.0, "kept"}}));

    // Switched on again in the same run, the next pause schedules.
    manager().notificationsEnabled = true;
    Pause();
    EXPECT_EQ(host.notifications.scheduled.size(), 3u);
}

TEST_F(NotificationsTest, SwitchingOffWithdrawsThisRunsRemindersAndOnSchedulesAgain) {
    Load();
    host.Frame();
    auto& settings = *Find("Settings").GetComponent<Settings>();
    ASSERT_EQ(settings.notificationsManager, &manager()) << "the switch turns the one scheduler";
    Pause();
    ASSERT_EQ(host.notifications.scheduled.size(), 3u);
    settings.OnClick_Notification();
    EXPECT_TRUE(host.notifications.scheduled.empty());
    // Read after the switch, so that a cancel made by switching off is not charged to the pause.
    const int cancels = host.notifications.cancelCount;
    Pause();
    EXPECT_EQ(host.notifications.cancelCount, cancels) << "a pause while off cancels nothing";
    EXPECT_TRUE(host.notifications.scheduled.empty());
    settings.OnClick_Notification();
    Pause();
    EXPECT_EQ(host.notifications.scheduled.size(), 3u);
}

TEST_F(NotificationsTest, TheWorldSceneHoldsOneScheduler) {
    Load();
    int count = 0;
    // Visits the scene's objects and does not look one up by name, since a lookup returns a single
    // object and would hide a second scheduler.
    scene().ForEachObject([&count](const GameObject& o) {
        count += o.GetComponent<MyNotificationsManager>() != nullptr ? 1 : 0;
    });
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(manager().messagesLst.empty()) << "the scheduler got the scene's reminders";
}

TEST(NotificationsScriptTest, TheDumpFollowsRemindersAcrossPausesRestartsAndTheSwitch) {
    const auto r = process::RunQuillow(
        {"script", std::string(QUILLOW_TESTS_DIR) + "/scripts/notifications.script", "--start",
         "2027-05-01T09:00:00"});
    // Must stop the test here, because parsing output that is not JSON throws.
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto dump = nlohmann::json::parse(r.out);
    const auto& n = dump["notifications"];
    EXPECT_EQ(n["sendTestNotification"], false);
    // A pause and a quit of three reminders each, then nothing while switched off.
    ASSERT_EQ(n["scheduled"].size(), 6u);
    // The dump keeps both batches of three, so index 5 is the last reminder of the second one: 72
    // * 3600 = 259200 seconds.
    EXPECT_EQ(n["scheduled"][5]["delaySeconds"], 259200.0);
    EXPECT_EQ(n["scheduled"][5]["icon"], MyNotificationsManager::kAppIcon);
}

}  // namespace
}  // namespace quillow
