#pragma once

namespace quillow {

// Clears every static of the game, as a new process would find them.
void ResetGameStatics();

}  // namespace quillow
