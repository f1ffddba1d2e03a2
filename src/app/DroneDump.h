#pragma once

namespace quillow {

class StateDump;

// The dump sections of the drones and their panel, the rating prompt and the share flow; each
// shows null where the scene has no such part.
void AddDroneDumpSections(StateDump& dump);

}  // namespace quillow
