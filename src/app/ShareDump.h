#pragma once

namespace quillow {

class StateDump;

// The dump sections of the rating prompt and the share flow; each shows null where the scene has
// no such part.
void AddShareDumpSections(StateDump& dump);

}  // namespace quillow
