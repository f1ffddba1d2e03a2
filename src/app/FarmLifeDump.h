#pragma once

namespace quillow {

class StateDump;

// The dump sections of the life around the field: the visitors, the banker and the truck; each
// shows null where the scene has none.
void AddFarmLifeDumpSections(StateDump& dump);

}  // namespace quillow
