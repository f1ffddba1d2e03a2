#pragma once

namespace quillow {

class StateDump;

// The dump sections of the new player's guide and the step guide; each reads the scene's parts
// and shows null where the scene has none.
void AddTutorialDumpSections(StateDump& dump);

}  // namespace quillow
