#pragma once

namespace quillow {

class StateDump;

// The game's sections of the state dump: world, the game state record, level, tracks, plants,
// cells and workers. Each reads the scene's shared instances and shows null where the scene has
// none.
void AddGameDumpSections(StateDump& dump);

}  // namespace quillow
