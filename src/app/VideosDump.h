#pragma once

namespace quillow {

class StateDump;

// The state dump's sections of the rewarded videos and the boosters: `boosters` (the rotation
// and each button's timer), `videos` (the video flow and every request) and `frenzy`.
void AddVideosDumpSections(StateDump& dump);

}  // namespace quillow
