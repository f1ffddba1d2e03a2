#pragma once

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/Services.h"

namespace quillow {

// Keeps the reminder schedule in <data folder>/reminders.json (each entry with the local time it
// is due), rewriting the file atomically at every change, and logs each reminder. It shows
// nothing itself: a back end with a notification centre shows the reminders it is handed.
class ReminderFile : public Notifications {
  public:
    struct Reminder {
        std::string due;  // local time, "YYYY-MM-DDTHH:MM:SS"
        double delaySeconds = 0.0;
        std::string title;
        std::string body;
        std::string icon;
        std::string smallIcon;
        Color tint;
    };
    static constexpr const char* kFileName = "reminders.json";

    ReminderFile(const DataFolder& files, const Clock& clock);
    void CancelAll() override;
    void Schedule(double delaySeconds, const std::string& title, const std::string& body,
                  const std::string& icon, const std::string& smallIcon, Color tint) override;
    const std::vector<Reminder>& reminders() const { return reminders_; }

  private:
    void Save() const;
    const DataFolder& files_;
    const Clock& clock_;
    std::vector<Reminder> reminders_;
};

}  // namespace quillow
