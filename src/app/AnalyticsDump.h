#pragma once

namespace quillow {

class StateDump;

// The state dump's `notifications` section: the reminder switch and the pending reminders.
void AddAnalyticsDumpSections(StateDump& dump);

}  // namespace quillow
