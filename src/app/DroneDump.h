#pragma once

namespace quillow {

class StateDump;

// The dump sections of the drones and their panel; each shows null where the scene has no drone.
void AddDroneDumpSections(StateDump& dump);

}  // namespace quillow
