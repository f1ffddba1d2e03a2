#pragma once

namespace quillow {

class StateDump;

// The dump sections of the statistics and the settings: each reads the scene's parts and shows
// null where the scene has none.
void AddStatsDumpSections(StateDump& dump);

}  // namespace quillow
