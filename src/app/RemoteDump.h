#pragma once

namespace quillow {

class StateDump;

// The dump sections of the remote configuration: the values in force with where they came from,
// the cohorts listed, and the player's test cohort. Null where the scene has no configuration.
void AddRemoteDumpSections(StateDump& dump);

}  // namespace quillow
