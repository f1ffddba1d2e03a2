#pragma once

namespace quillow {

class StateDump;

// The dump sections of the reward panels, the offline time boost and the worlds: each reads the
// scene's shared instances and shows null where the scene has none.
void AddRewardsDumpSections(StateDump& dump);

}  // namespace quillow
